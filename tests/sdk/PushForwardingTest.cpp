// The push stand-in as the system's notification centre delegate: what the
// platform hands it goes on to the delegate it keeps, and nowhere once that
// has gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/PushClient.h"
#include "sdk/ScriptedPushClient.h"
#include "ui/Application.h"
#include "ui/UiFixture.h"

namespace qvb::sdk {
namespace {

struct Heard : PushDelegate {
  std::vector<std::string> heard;
  void willPresent(const fnd::Value& p, std::function<void(unsigned)> done) override {
    heard.push_back("present " + p.dump());
    done(0);
  }
  void didReceiveResponse(const fnd::Value& p, std::function<void()> done) override {
    heard.push_back("response " + p.dump());
    done();
  }
};

class PushForwardingTest : public ui::test::UiTest {};

TEST_F(PushForwardingTest, TheStandInForwardsWhatTheNotificationCentreReceives) {
  ui::Application& app = ctx->application();
  app.launch(fnd::Value::object());
  auto delegate = std::make_shared<Heard>();
  StandInPushClient push;
  push.registerForNotifications(PushClient::kAlert, delegate);
  EXPECT_TRUE(app.deliverNotificationWillPresent(fnd::Value{{"n", 1}}));
  app.deliverNotificationResponse(fnd::Value{{"n", 2}});
  EXPECT_EQ(delegate->heard, (std::vector<std::string>{R"(present {"n":1})", R"(response {"n":2})"}));
  delegate.reset();
  // Gone: the completion still runs, nothing else.
  EXPECT_TRUE(app.deliverNotificationResponse(fnd::Value{{"n", 3}}));
}

// qvb-app's --fakes "push" section: an opened push reaches the app as with
// the stand-in.
TEST_F(PushForwardingTest, TheScriptedClientForwardsToo) {
  ui::Application& app = ctx->application();
  app.launch(fnd::Value::object());
  auto delegate = std::make_shared<Heard>();
  ScriptedPushClient push(PushScript{}, {});
  push.registerForNotifications(PushClient::kAlert, delegate);
  app.deliverNotificationResponse(fnd::Value{{"n", 2}});
  EXPECT_EQ(delegate->heard, (std::vector<std::string>{R"(response {"n":2})"}));
}

}  // namespace
}  // namespace qvb::sdk
