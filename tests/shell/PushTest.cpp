// Pushes in every state of the app: what is spoken, asked and opened, the
// fetch completion first, and "查看" opening the address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/AppDelegateLaunchFixture.h"
#include "support/sdk/FakePushClient.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/QRCodeResultController.h"

namespace qvb::test {
namespace {

// Without speech the key is left out rather than set to "0".
fnd::Value pushConfig(bool speech) {
  fnd::Value config{{"is_push_message", "1"}, {"isPushToAudio", "1"}};
  if (speech) config["isTTSvoice"] = "1";
  return config;
}

// The type goes in as given, text or number, and null leaves it out, so the table below can cover
// the three forms.
fnd::Value payload(const fnd::Value& type) {
  fnd::Value p{{"aps", {{"alert", {{"title", "Sale"}, {"body", "Half price today"}}}}},
               {"url", "https://shop.example/sale"}};
  if (!type.is_null()) p["type"] = type;
  return p;
}

struct Pushed {
  // Launches through the Application with the app delegate attached, because the tests deliver
  // their pushes through the Application as well.
  explicit Pushed(bool speech) : f(LaunchBundle(pushConfig(speech))) {
    ui::Application& app = ui::Application::shared();
    app.setDelegate(f.app().shared_from_this());
    EXPECT_TRUE(app.launch(fnd::Value::object()));
  }
  // Resigns active before entering the background, the order in which UIKit itself reports it.
  void goAway() {
    ui::Application::shared().resignActive();
    ui::Application::shared().enterBackground();
  }
  ui::ViewControllerPtr presented() {
    return ui::Application::shared().keyWindow()->rootViewController()->presentedViewController();
  }
  int count(const std::string& prefix) {
    int n = 0;
    for (const auto& line : f.log().lines())
      if (line.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  int spoken() { return count("tts speak"); }
  LaunchFixture f;
};

TEST(Push, WhatAPushDoesDependsOnTheStateItsTypeAndSpeech) {
  enum class Shown { Nothing, Alert, Page };
  struct Case {
    bool away;
    fnd::Value type;
    bool speech;
    int spoken;
    Shown shown;
  };
  // Speech depends on the setting alone and not on type or state. Type 2, as text or as number, is
  // the one that shows something: a question while the app is active, the page at once while it is
  // away. The other types, and none, show nothing.
  const Case cases[] = {
      {false, "2", true, 1, Shown::Alert},       {false, "2", false, 0, Shown::Alert},
      {false, "1", true, 1, Shown::Nothing},     {false, nullptr, false, 0, Shown::Nothing},
      {false, 2, true, 1, Shown::Alert},         {true, "2", true, 1, Shown::Page},
      {true, "2", false, 0, Shown::Page},        {true, "0", true, 1, Shown::Nothing},
      {true, nullptr, false, 0, Shown::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.away ? "away, type " : "active, type ") + c.type.dump() + (c.speech ? ", speech" : ""));
    Pushed p(c.speech);
    if (c.away) p.goAway();
    // Starts false, so a completion that is not called fails the test too.
    bool completedBeforeShown = false;
    ASSERT_TRUE(ui::Application::shared().deliverRemoteNotification(
        payload(c.type), [&](ui::BackgroundFetchResult result) {
          EXPECT_EQ(result, ui::BackgroundFetchResult::NewData);
          // Evaluated at the moment the completion runs: nothing presented and nothing spoken yet
          // means that it came before the visible work.
          completedBeforeShown = !p.presented() && p.spoken() == 0;
        }));
    EXPECT_TRUE(completedBeforeShown);
    EXPECT_EQ(p.count("push handle "), 1);
    EXPECT_EQ(p.spoken(), c.spoken);
    // At most one of the two casts succeeds, and with nothing presented both give null, so the
    // three outcomes can be told apart.
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(p.presented());
    auto page = std::dynamic_pointer_cast<QRCodeResultController>(p.presented());
    EXPECT_EQ(bool(alert), c.shown == Shown::Alert);
    EXPECT_EQ(bool(page), c.shown == Shown::Page);
    if (alert) {
      EXPECT_EQ(alert->title(), "Sale");
      EXPECT_EQ(alert->message(), "Half price today");
      ASSERT_EQ(alert->actions().size(), 2u);
      EXPECT_EQ(alert->actions()[0].title, "取消");
      EXPECT_EQ(alert->actions()[1].title, "查看");
    }
    if (page) {
      EXPECT_EQ(page->beginUrl, "https://shop.example/sale");
      EXPECT_EQ(page->title(), "Sale");
    }
  }
}

TEST(Push, LookingAtAnAskedPushSpeaksItAgainAndOpensItsAddress) {
  Pushed p(true);
  ASSERT_TRUE(ui::Application::shared().deliverRemoteNotification(payload("2")));
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(p.presented());
  ASSERT_TRUE(alert);
  ASSERT_TRUE(alert->tapAction("查看"));
  // Gives the alert time to leave and the page time to take its place, since both are presented on
  // the same controller.
  p.f.loop().advance(1);
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(p.presented());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl, "https://shop.example/sale");
  // Once when the push arrived and once more after "查看".
  EXPECT_EQ(p.spoken(), 2);
}

TEST(Push, APushTheUserOpensFromAwayOpensAtOnceAndIsNotHandedOverAgain) {
  Pushed p(false);
  p.goAway();
  // The app comes back to the foreground but is not made active, as when the user has just tapped
  // a notification.
  ui::Application::shared().enterForeground();
  auto push = std::dynamic_pointer_cast<sdk::FakePushClient>(p.f.ctx().clients().push);
  ASSERT_TRUE(push);
  bool completed = false;
  ASSERT_TRUE(push->fireResponse(payload("2"), [&] { completed = true; }));
  EXPECT_TRUE(completed);
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(p.presented());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl, "https://shop.example/sale");
  // The response route opens the page itself and must not pass the push to the client again,
  // unlike the delivery route above, which hands it over once.
  EXPECT_EQ(p.count("push handle "), 0);
}

TEST(Push, APushInFrontIsShownByTheAppNotTheSystem) {
  Pushed p(false);
  auto push = std::dynamic_pointer_cast<sdk::FakePushClient>(p.f.ctx().clients().push);
  ASSERT_TRUE(push);
  // A start value that the callback must overwrite. The expected 0 asks the system to present
  // nothing, so the user sees the app's alert and not a second notice.
  unsigned options = 99;
  ASSERT_TRUE(push->fireWillPresent(payload("2"), [&](unsigned o) { options = o; }));
  EXPECT_EQ(options, 0u);
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(p.presented()));
}

}  // namespace
}  // namespace qvb::test
