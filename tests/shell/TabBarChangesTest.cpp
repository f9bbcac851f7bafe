// Changes pages make to the tab bar: "tabbarcolor", hiding and showing.

#include <gtest/gtest.h>

#include "shell/TabBarFixture.h"
#include "support/LogCapture.h"
#include "ui/UIContext.h"

namespace qvb::test {
namespace {

using fnd::Value;

// The bar starts from these values: with type "0" the tests begin from opaque white, the "ffffff"
// at alpha "1", and with type "1" from the icon image.
Value colourConfig(const std::string& type) {
  return Value{{"Tabbar", fourPageTabs()},
               {"tabBackgroundType", type},
               {"TabbarBgColor", "ffffff"},
               {"TabbarAlpha", "1"},
               {"tabBackgroundImage", "icon"}};
}

struct TabbarColor : ::testing::Test {
  // The tests read the bar straight after this call without advancing the run loop, so the change
  // has to be applied before post returns.
  void post(TabBarFixture& f, Value info) { f.ctx().notificationCenter().post("tabbarcolor", nullptr, info); }
  static ui::View& line(GXViewController& tabs) {
    return *tabs.tabBarView->viewWithTag(GXViewController::kLineTag);
  }
};

TEST_F(TabbarColor, ColourForThisPageOnlyOrForever) {
  for (bool forever : {false, true}) {
    SCOPED_TRACE(forever);
    TabBarFixture f(colourConfig("0"));
    auto& tabs = f.load();
    // "forever" goes out as a number here, as the text "1" and as a bool in the tests below; all
    // three forms have to be understood.
    post(f, Value{{"color", "#FF0000"}, {"alpha", "0.5"}, {"forever", forever ? 1 : 0}});
    EXPECT_EQ(tabs.tabBarView->backgroundColor(), (ui::Color{1, 0, 0, 0.5}));
    EXPECT_TRUE(line(tabs).isHidden());
    // Both rounds look the same on screen and differ in what is remembered: a change for this page
    // sets the flag and leaves the stored alpha 1 and white alone, a lasting one overwrites both
    // and leaves the flag off.
    EXPECT_EQ(tabs.changeTabbarColor, !forever);
    EXPECT_EQ(tabs.tabAlpha, forever ? 0.5 : 1);
    EXPECT_EQ(tabs.tabForeverColor, (forever ? ui::Color{1, 0, 0, 0.5} : ui::Color::white()));
  }
}

TEST_F(TabbarColor, OpacityAloneKeepsTheColourAndTogglesTheLine) {
  TabBarFixture f(colourConfig("0"));
  auto& tabs = f.load();
  // With no colour in the message the configured white stays and only its alpha becomes 0.3. The
  // line shows only on an opaque bar, so it goes now and comes back at alpha 1.
  post(f, Value{{"alpha", "0.3"}});
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), (ui::Color{1, 1, 1, 0.3}));
  EXPECT_TRUE(line(tabs).isHidden());
  EXPECT_TRUE(tabs.changeTabbarAlpha);
  post(f, Value{{"alpha", 1}, {"forever", "1"}});
  EXPECT_FALSE(line(tabs).isHidden());
  EXPECT_FALSE(tabs.changeTabbarAlpha);
  EXPECT_EQ(tabs.tabForeverColor, ui::Color::white());
  // Zero (or no alpha at all) changes nothing on screen; the flag still follows.
  post(f, Value{{"alpha", "0"}});
  post(f, Value{{"forever", "0"}});
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), ui::Color::white());
  EXPECT_FALSE(line(tabs).isHidden());
  EXPECT_TRUE(tabs.changeTabbarAlpha);
}

TEST_F(TabbarColor, ImageBackgroundGivesWayToAColourAndRedrawsAtAnOpacity) {
  TabBarFixture f(colourConfig("1"));
  auto& tabs = f.load();
  ASSERT_TRUE(tabs.tabBarView->image());
  post(f, Value{{"alpha", "0.4"}});
  ASSERT_TRUE(tabs.tabBarView->image());
  // The image stays in place at a lower opacity, and the clear colour behind it keeps the bar
  // see-through. The colour posted next removes the image altogether.
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), ui::Color::clear());
  post(f, Value{{"color", "00FF00"}, {"alpha", 1}});
  EXPECT_EQ(tabs.tabBarView->image(), nullptr);
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), (ui::Color{0, 1, 0, 1}));
}

TEST_F(TabbarColor, UnreadableColourChangesNothingNotEvenTheMemory) {
  TabBarFixture f(colourConfig("1"));
  auto& tabs = f.load();
  // Kept to compare the pointer afterwards: the same object means that the image was not even
  // drawn again.
  auto image = tabs.tabBarView->image();
  // Eight digits are not a readable colour, and the whole message falls with it: alpha 0.2 and
  // "forever" are valid on their own but are not stored either.
  post(f, Value{{"color", "12345678"}, {"alpha", "0.2"}, {"forever", true}});
  EXPECT_EQ(tabs.tabBarView->image(), image);
  EXPECT_EQ(tabs.tabAlpha, 1);
  EXPECT_EQ(tabs.tabForeverColor, std::nullopt);
  EXPECT_FALSE(tabs.changeTabbarColor);
  // A short text reads as the clear colour: a transparent bar.
  post(f, Value{{"color", "#12"}, {"alpha", 1}});
  EXPECT_EQ(tabs.tabBarView->backgroundColor(), ui::Color::clear());
}

TEST(TabBarHidden, SlidesAwayAndBackOverDistanceDependentDurations) {
  TabBarFixture f(Value{{"Tabbar", fourPageTabs()}}, {kNotchedPhone});
  auto& tabs = f.load();
  LogCapture trace(LogCapture::Trace);
  auto& ui = f.ctx().ui();
  // Drops what loading recorded, so that index 0 below is the first hide.
  ui.clearAnimationRecords();
  tabs.tabBarHidden(true);
  tabs.tabBarHidden(true);
  tabs.tabBarHidden(false);
  ASSERT_EQ(ui.animationRecords().size(), 3u);
  EXPECT_DOUBLE_EQ(ui.animationRecords()[0].duration, 0.5);
  // The repeated hide still records an animation, but the bar is already at 812 and has no
  // distance to cover, so it takes no time. The other two cover the full 83 points between 729 and
  // 812.
  EXPECT_DOUBLE_EQ(ui.animationRecords()[1].duration, 0);
  EXPECT_DOUBLE_EQ(ui.animationRecords()[2].duration, 0.5);
  EXPECT_EQ(tabs.tabBarView->frame(), (ui::Rect{0, 729, 375, 83}));
  EXPECT_FALSE(tabs.tabBarView->isHidden());
  // Three calls leave two pairs of lines, since the repeated hide changes neither frame nor
  // visibility.
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"view tabbar frame=0,812,375,83", "view tabbar hidden=1",
                                      "view tabbar frame=0,729,375,83", "view tabbar hidden=0"}));
}

}  // namespace
}  // namespace qvb::test
