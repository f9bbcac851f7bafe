// The application's life as the platform drives it: the delegate hears each
// step in the platform's order, a step out of order is refused and heard by
// no one, and what outside apps and pushes hand over reaches the delegate.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/UiFixture.h"

namespace qvb::ui {
namespace {

// Plays both delegate roles and writes what it hears into one list, so the order across the two
// roles can be checked. Pushes that come with a completion are logged as "fetch" and those without
// as "push", which shows the overload that was chosen.
struct Recorder : ApplicationDelegate, UserNotificationCenterDelegate {
  std::vector<std::string> heard;
  // What the URL and activity callbacks return; a test flips it to see the delegate's answer
  // travel back through the application.
  bool answer = true;
  bool didFinishLaunchingWithOptions(const fnd::Value&) override {
    heard.push_back("launch");
    return true;
  }
  void applicationWillResignActive() override { heard.push_back("resign"); }
  void applicationDidEnterBackground() override { heard.push_back("background"); }
  void applicationWillEnterForeground() override { heard.push_back("foreground"); }
  void applicationDidBecomeActive() override { heard.push_back("active"); }
  bool handleOpenURL(const std::string& url) override {
    heard.push_back("A " + url);
    return answer;
  }
  bool openURL(const std::string& url, const std::string&, const fnd::Value&) override {
    heard.push_back("B " + url);
    return answer;
  }
  bool continueUserActivity(const UserActivity& a) override {
    heard.push_back("activity " + a.activityType + " " + a.webpageURL);
    return answer;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token) override {
    heard.push_back("token " + std::to_string(token.size()));
  }
  void didReceiveRemoteNotification(const fnd::Value& p) override { heard.push_back("push " + p.dump()); }
  void didReceiveRemoteNotification(const fnd::Value& p,
                                    std::function<void(BackgroundFetchResult)> done) override {
    heard.push_back("fetch " + p.dump());
    // Completed at once, inside the callback, so the caller's result is set by the time the
    // delivery returns.
    done(BackgroundFetchResult::NewData);
  }
  void didReceiveNotificationResponse(const fnd::Value& p, std::function<void()> done) override {
    heard.push_back("response " + p.dump());
    done();
  }
};

class ApplicationLifeTest : public test::UiTest {
 protected:
  // The recorder member is initialised before this body runs. The fixture's pointer is what keeps
  // the recorder alive: after a reset the application no longer reaches it.
  ApplicationLifeTest() { app().setDelegate(recorder); }
  Application& app() { return ctx->application(); }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ApplicationLifeTest, StepsRunInThePlatformsOrderAndOutOfOrderOnesAreRefused) {
  // Nothing but the launch before the launch.
  EXPECT_FALSE(app().becomeActive());
  EXPECT_FALSE(app().deliverOpenURL("x://y", ""));
  EXPECT_TRUE(recorder->heard.empty());

  // A launch goes all the way to Active in one call, which is why "launch" and "active" are both
  // heard before the first row of the table; a second launch is refused.
  ASSERT_TRUE(app().launch(fnd::Value::object()));
  EXPECT_EQ(app().applicationState(), ApplicationState::Active);
  EXPECT_FALSE(app().launch(fnd::Value::object()));

  struct Step {
    bool (Application::*step)();
    bool allowed;
    ApplicationState after;
  };
  // The rows run in sequence on one application, so each row starts from the state the row before
  // it left. A refused step keeps that state. Background leads back to Active by way of Inactive:
  // becomeActive is refused there until enterForeground has run.
  const std::vector<Step> steps = {
      {&Application::enterBackground, false, ApplicationState::Active},
      {&Application::enterForeground, false, ApplicationState::Active},
      {&Application::becomeActive, false, ApplicationState::Active},
      {&Application::resignActive, true, ApplicationState::Inactive},
      {&Application::resignActive, false, ApplicationState::Inactive},
      {&Application::enterForeground, false, ApplicationState::Inactive},
      {&Application::enterBackground, true, ApplicationState::Background},
      {&Application::becomeActive, false, ApplicationState::Background},
      {&Application::enterForeground, true, ApplicationState::Inactive},
      {&Application::becomeActive, true, ApplicationState::Active},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The step is a pointer to a member function, hence the parentheses around the whole selection
    // before the call.
    EXPECT_EQ((app().*steps[i].step)(), steps[i].allowed) << "step " << i;
    EXPECT_EQ(app().applicationState(), steps[i].after) << "step " << i;
  }
  // Four of the ten rows are allowed. With the two callbacks from the launch that makes six
  // entries, so the refused steps added none.
  EXPECT_EQ(recorder->heard,
            (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active"}));
  EXPECT_TRUE(traces.contains("app background"));
}

TEST_F(ApplicationLifeTest, UrlsActivitiesTokensAndPushesReachTheDelegate) {
  app().launch(fnd::Value::object());
  // Drops "launch" and "active", so the list compared at the end starts with the first delivery.
  recorder->heard.clear();
  bool answer = false;
  // The return value tells that the URL was delivered, while the delegate's own answer comes back
  // through the pointer.
  EXPECT_TRUE(app().deliverHandleOpenURL("a://1", &answer));
  EXPECT_TRUE(answer);
  recorder->answer = false;
  app().deliverOpenURL("b://2", "com.other", &answer);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(traces.contains("app opened-with b://2: NO"));
  app().deliverUserActivity({UserActivity::kBrowsingWeb, "https://u.example/x"});
  app().deliverDeviceToken(fnd::Bytes(std::vector<std::uint8_t>{1, 2, 3}));
  app().deliverRemoteNotification(fnd::Value{{"type", "2"}});
  std::optional<BackgroundFetchResult> fetched;
  app().deliverRemoteNotification(fnd::Value{{"type", "1"}}, [&](BackgroundFetchResult r) { fetched = r; });
  EXPECT_EQ(fetched, BackgroundFetchResult::NewData);
  // Without a notification centre delegate an opened push arrives as a push.
  app().deliverNotificationResponse(fnd::Value{{"n", 1}});
  // With no notification centre delegate the answer is false and the application delegate is not
  // told either: {"n":2} is missing from the list below.
  EXPECT_FALSE(app().deliverNotificationWillPresent(fnd::Value{{"n", 2}}));
  // From here an opened push goes to the response callback, so {"n":3} is heard as "response"
  // where {"n":1} was heard as "push".
  app().setNotificationCenterDelegate(recorder);
  app().deliverNotificationResponse(fnd::Value{{"n", 3}});
  EXPECT_EQ(recorder->heard,
            (std::vector<std::string>{
                "A a://1", "B b://2", "activity NSUserActivityTypeBrowsingWeb https://u.example/x", "token 3",
                R"(push {"type":"2"})", R"(fetch {"type":"1"})", R"(push {"n":1})", R"(response {"n":3})"}));
}

TEST_F(ApplicationLifeTest, ADelegateThatHasGoneHearsNothing) {
  // Drops the fixture's hold on the delegate while it is still set on the application.
  recorder.reset();
  EXPECT_TRUE(app().launch(fnd::Value::object()));
  bool answer = true;
  // Delivery succeeds without a delegate. The answer starts as true and the recorder would have
  // said true as well, so false shows that nobody was asked and that the variable was still
  // written.
  EXPECT_TRUE(app().deliverOpenURL("b://2", "", &answer));
  EXPECT_FALSE(answer);
}

}  // namespace
}  // namespace qvb::ui
