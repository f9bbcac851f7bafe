// The root container's floating menu (button, panel, "SuspersionBtnClick")
// and its promotion request "98" over HTTP.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "launch/AppDelegate.h"
#include "shell/SliderViewController.h"
#include "support/CounterEndpoint.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "views/SuspersionBtn.h"
#include "views/SuspersionShowView.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Gives the bundle two images under different names, both the same picture. scan.png is the one
// the first item of menu() names. Nothing is copied for the name "missing", which the third item
// uses, so that item has to fall back to its title.
void addFloatImage(const std::filesystem::path& bundle) {
  std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png", bundle / "float_bt.png");
  std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png", bundle / "scan.png");
}

// Brings the root container up on screen for one configuration. The order in the constructor
// matters: host and configuration are in place, and beforeLaunch has run, before the window asks
// for the container's view, so a test can register observers for what the launch itself sends out.
struct Container {
  // The default host is a loopback port where normally nothing listens, so tests of the menu alone
  // need no server.
  explicit Container(Value config, std::string builderHost = "http://127.0.0.1:1",
                     const std::function<void(TestContext&)>& beforeLaunch = {})
      : tc(addFloatImage) {
    tc.ctx().settings().builderHost = std::move(builderHost);
    AppDelegate::shared().setPlistDic(config);
    if (beforeLaunch) beforeLaunch(tc);
    auto& s = slider();
    s.MainVC = std::make_shared<ui::ViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(s.ptr());
    window->makeKeyAndVisible();
    // Runs what the launch queued, so that the tests meet a settled screen, such as the button
    // already resting at x = 5.
    tc.loop().runUntilIdle();
  }
  SliderViewController& slider() { return SliderViewController::sharedSliderController(); }
  // Looks at the container's direct subviews, not deeper, so a button added to some inner view
  // would count as not shown.
  bool buttonShown() {
    for (const auto& v : slider().view()->subviews())
      if (std::dynamic_pointer_cast<SuspersionBtn>(v)) return true;
    return false;
  }

  // Declared before the window, so the window is destroyed first, while the context still exists.
  TestContext tc;
  std::shared_ptr<ui::Window> window;
};

// Three items that differ in what they leave out: the first has every field, with an empty script;
// the second has neither image nor script; the third has no title and no code, and names an image
// that is not in the bundle.
Value menu() {
  return Value::array({Value{{"floatMenuItemTitle", "扫码"},
                             {"floatMenuItemImage", "scan"},
                             {"floatMenuItemFunction", "1"},
                             {"floatMenuItemJs", ""}},
                       Value{{"floatMenuItemTitle", "脚本"}, {"floatMenuItemFunction", "11"}},
                       Value{{"floatMenuItemImage", "missing"}, {"floatMenuItemJs", "x()"}}});
}

TEST(FloatMenu, TheButtonIsOnTheContainerOnlyWhenSwitchedOnAndSettlesAtTheLeftEdge) {
  {
    // This container lives in its own block because both containers reach the controller through
    // the same shared accessor; the first must be gone before the second is built.
    Container c(Value{{"isFloatMenu", "0"}, {"floatMenuList", menu()}});
    EXPECT_FALSE(c.buttonShown());
  }
  Container c(Value{{"isFloatMenu", "1"}, {"floatMenuList", menu()}});
  ASSERT_TRUE(c.buttonShown());
  auto& button = *c.slider().suBtn();
  EXPECT_EQ(button.frame(), (ui::Rect{5, 100, 50, 50}));
  EXPECT_EQ(button.imageView().frame(), (ui::Rect{0, 0, 50, 50}));
  EXPECT_TRUE(button.imageView().image());
  EXPECT_EQ(button.superView(), c.slider().view());
  EXPECT_EQ(c.slider().dataMuArray, menu());
  // Added again it comes to the top, once.
  c.slider().view()->addSubview(std::make_shared<ui::View>());
  // The plain view added just before now covers the button. Comparing addresses afterwards shows
  // that the same button was moved to the top rather than a second one made.
  c.slider().addFloatButton();
  EXPECT_EQ(c.slider().view()->subviews().back().get(), &button);
}

TEST(FloatMenu, ItemsPostTheirOwnFieldsAndThePanelCloses) {
  Container c(Value{{"isFloatMenu", "1"}, {"floatMenuList", menu()}});
  std::vector<Value> posted;
  auto token = c.tc.ctx().notificationCenter().addObserver(
      "SuspersionBtnClick", [&](const fnd::Notification& note) { posted.push_back(note.userInfo); });
  LogCapture log(LogCapture::Log);
  c.slider().suBtn()->tap();
  EXPECT_TRUE(log.contains("点击了"));
  auto panel = c.slider().floatPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(ui::Application::shared().keyWindow(), panel->alertWindow());
  c.tc.loop().runUntilIdle();
  const auto buttons = panel->inputs();
  // Drops the test's own reference, so that it cannot keep the panel alive when floatPanel() is
  // asked again after closing. The buttons stay usable through the copied list.
  panel.reset();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0]->subuttonType, SuspersionShowButton::ImageAndTitle);
  EXPECT_EQ(buttons[1]->subuttonType, SuspersionShowButton::TitleOnly);  // no image named
  EXPECT_EQ(buttons[2]->subuttonType, SuspersionShowButton::TitleOnly);  // the image does not exist
  EXPECT_EQ(buttons[2]->currentTitle(), "");

  // The post and the return of the key window are checked without running the loop, so both must
  // happen inside tap(). The panel itself may take longer, and is looked for again after the clock
  // has moved on by a second.
  buttons[1]->tap();
  ASSERT_EQ(posted.size(), 1u);
  // Only the item's own fields: code "11" without a script carries the code.
  EXPECT_EQ(posted[0], (Value{{"floatMenuItemFunction", "11"}}));
  EXPECT_EQ(ui::Application::shared().keyWindow(), c.window);
  c.tc.loop().advance(1);
  EXPECT_FALSE(c.slider().floatPanel());

  c.slider().suBtn()->tap();
  c.slider().floatPanel()->inputs()[0]->tap();
  c.slider().suBtn()->tap();
  c.slider().floatPanel()->inputs()[2]->tap();
  ASSERT_EQ(posted.size(), 3u);
  // An empty script is still a field of the item and is passed on, while title and image are left
  // out. The third item, which has no code, posts its script alone.
  EXPECT_EQ(posted[1], (Value{{"floatMenuItemFunction", "1"}, {"floatMenuItemJs", ""}}));
  EXPECT_EQ(posted[2], (Value{{"floatMenuItemJs", "x()"}}));
  // The observer writes to a local vector that is destroyed before the container, so it has to be
  // removed here.
  c.tc.ctx().notificationCenter().removeObserver(token);
}

TEST(FloatMenu, WithoutAListThePanelIsEmpty) {
  for (const Value& list : {Value(), Value("not a list"), Value::array()}) {
    Value config{{"isFloatMenu", "1"}};
    // A null stands for "no such key": the entry is left out instead of being stored as null.
    if (!list.is_null()) config["floatMenuList"] = list;
    Container c(config);
    c.slider().suBtn()->tap();
    ASSERT_TRUE(c.slider().floatPanel());
    EXPECT_TRUE(c.slider().floatPanel()->inputs().empty());
  }
}

TEST(PromotionRequest, EveryLaunchSendsTheFormAndA200ReplyPostsTheButtonTexts) {
  // An empty `posted` means that the reply must lead to no notification.
  struct Case {
    const char* name;
    std::string reply;
    std::optional<Value> posted;
  };
  // Missing or unusable values arrive as empty texts, with all three keys present, so an observer
  // can count on finding them.
  const Value none{{"urlStr", ""}, {"url", ""}, {"redpacketID", ""}};
  const Case cases[] = {
      {"200", R"({"code":"200","title":"领红包","url":"http://r.example/p","redpacket_id":"r7"})",
       Value{{"urlStr", "领红包"}, {"url", "http://r.example/p"}, {"redpacketID", "r7"}}},
      {"a number 200 counts", R"({"code":200,"title":"T"})",
       Value{{"urlStr", "T"}, {"url", ""}, {"redpacketID", ""}}},
      {"without title, values not texts", R"({"code":"200","url":5,"redpacket_id":null})", none},
      {"other code", R"({"code":"201","title":"T"})", std::nullopt},
      {"not a dictionary", R"(["200"])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CounterEndpoint counter(c.reply);
    std::vector<Value> posted;
    LogCapture log(LogCapture::Log);
    fnd::NotificationCenter::Token token = 0;
    // The observer goes in through beforeLaunch because the context exists only once the Container
    // is being built, and the request belongs to the launch.
    Container container(Value{{"inid", "77"}, {"hb_mark", "mk"}}, counter.host(), [&](TestContext& tc) {
      token = tc.ctx().notificationCenter().addObserver(
          "setCopyrightBtn", [&](const fnd::Notification& note) { posted.push_back(note.object); });
    });
    TestContext* context = &container.tc;
    // Waits for either outcome. Where nothing is to be posted, the log line is the sign that the
    // reply has been handled; without it the check for an empty list could pass too early.
    ASSERT_TRUE(context->loop().waitUntil(
        [&] { return !posted.empty() || log.contains("promotion request: the reply brings no promotion"); }));
    EXPECT_EQ(counter.hits(), 1);
    auto fields = counter.fields();
    EXPECT_EQ(fields["type"], "98");
    EXPECT_EQ(fields["inid"], "77");
    EXPECT_EQ(fields["mark"], "mk");
    EXPECT_FALSE(fields["deviceid"].empty());
    // Together with the four checks above, this shows that the form carries no further field.
    EXPECT_EQ(fields.size(), 4u);
    if (c.posted) {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0], *c.posted);
    } else {
      EXPECT_TRUE(posted.empty());
    }
    context->ctx().notificationCenter().removeObserver(token);
  }
}

}  // namespace
}  // namespace qvb::test
