// The floating button's snap and drag, and the popup's rows, window, taps and
// fades, on the virtual clock.

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "views/SuspersionBtn.h"
#include "views/SuspersionShowView.h"

namespace qvb::test {
namespace {

ui::ImagePtr icon() { return ui::Image::fromRGBA(1, 1, {255, 0, 0, 255}); }

TEST(SuspersionBtn, SnapsToTheNearerSideOrInsideTheTopAndBottomMargins) {
  struct Case {
    const char* what;
    ui::Rect frame;
    bool notched;
    ui::Point to;
  };
  const ui::Size phone{375, 667}, notchedPhone{375, 812};
  // The sides first: a 50-point button rests 5 points from an edge, so x becomes 5 on the left or
  // 375 - 50 - 5 = 320 on the right, and y stays as it was. The choice goes by the centre, not the
  // left edge: 162.5 + 25 = 187.5 is exactly half of 375, and that tie goes right.
  for (const Case& c : {
           // Near the top or bottom, y snaps instead and x is kept, unless the button hangs over a
           // side, where x is brought to 5 or 320 as well. The top rest is 5, or 30 with a notch;
           // the bottom rest is 667 - 50 - 5 = 612, or 812 - 50 - 45 = 717 with a notch. The last
           // case shows that the bottom limit is strict: 547 + 50 leaves exactly 70 points, so the
           // button goes to the side.
           Case{"first display", {100, 100, 50, 50}, false, {5, 100}},
           Case{"centre right of the middle", {200, 300, 50, 50}, false, {320, 300}},
           Case{"centre exactly at the middle goes right", {162.5, 300, 50, 50}, false, {320, 300}},
           Case{"top above the limit", {100, 10, 50, 50}, false, {100, 5}},
           Case{"top above the notch limit", {100, 40, 50, 50}, true, {100, 30}},
           Case{"top above the limit, out on the left", {-20, 10, 50, 50}, true, {5, 30}},
           Case{"top above the limit, out on the right", {340, 10, 50, 50}, false, {320, 5}},
           Case{"bottom within 70 points", {100, 560, 50, 50}, false, {100, 612}},
           Case{"bottom within 70 points, notched", {100, 700, 50, 50}, true, {100, 717}},
           Case{"just clear of the bottom margin", {100, 547, 50, 50}, false, {5, 547}},
       }) {
    SCOPED_TRACE(c.what);
    ui::Point to = SuspersionBtn::snappedOrigin(c.frame, c.notched ? notchedPhone : phone, c.notched);
    EXPECT_DOUBLE_EQ(to.x, c.to.x);
    EXPECT_DOUBLE_EQ(to.y, c.to.y);
  }
}

// The context is declared first, so it is built before the window and the button and destroyed
// after them. The window is key before the button is added, and the button starts at (100, 100),
// away from any resting place, so that a test can tell whether it has settled.
struct ButtonOnScreen {
  TestContext tc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<SuspersionBtn> button = SuspersionBtn::buttonWithType(ui::ButtonType::Custom);

  explicit ButtonOnScreen(std::string profile = {})
      : tc({}, TestContext::testSettings(), {}, 4, std::move(profile)) {
    window->makeKeyAndVisible();
    button->setFrame({100, 100, 50, 50});
    button->setSuperView(window);
    button->addPanGestureRecognizer();
    window->addSubview(button);
  }
};

TEST(SuspersionBtn, SettlesInTheFirstLayoutPassAndAfterADragOnTheScreenItIsOn) {
  ButtonOnScreen s("375x812@3x");
  LogCapture traces(LogCapture::Trace);
  s.tc.loop().runUntilIdle();
  // The centre is at 125, left of 187.5, so only x changes.
  EXPECT_EQ(s.button->frame(), (ui::Rect{5, 100, 50, 50}));

  // Dragged up under the notch's limit: it follows the finger, then settles
  // at 30 when let go.
  ASSERT_TRUE(s.button->pan()->testBegin({30, 125}, {0, -60}));
  EXPECT_EQ(s.button->frame(), (ui::Rect{5, 40, 50, 50}));
  // The same translation as at the start of the pan, so the finger has not moved since. If the
  // button added the running total each time, it would now be at 40 - 60 = -20.
  ASSERT_TRUE(s.button->pan()->testChange({0, -60}));  // the translation was reset at each step
  EXPECT_EQ(s.button->frame(), (ui::Rect{5, 40, 50, 50}));
  ASSERT_TRUE(s.button->pan()->testEnd({0, -60}));
  s.tc.loop().runUntilIdle();
  // The sideways position is already at rest. Only y moves, from 40 to the notched top rest, as in
  // the table of the first test.
  EXPECT_EQ(s.button->frame(), (ui::Rect{5, 30, 50, 50}));
}

TEST(SuspersionBtn, IsTracedWhenAddedAndRemoved) {
  TestContext tc;
  LogCapture traces(LogCapture::Trace);
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
  window->addSubview(host);
  // Drops whatever the window and the host logged, so that the list compared below starts with the
  // button.
  traces.clear();
  auto button = SuspersionBtn::buttonWithType(ui::ButtonType::Custom);
  host->addSubview(button);
  host->addSubview(button);  // again, to the top: not a second showing
  button->setHidden(true);
  button->setHidden(false);
  button->removeFromSuperview();
  // Adding gives the first line and adding again gives none. Hiding gives its own line and then
  // "gone"; unhiding gives its own line and then "shown", so a hidden button counts as not showing
  // even while it has a superview. The last line comes from the removal.
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{"view shown floatButton", "view floatButton hidden=1",
                                                      "view gone floatButton", "view floatButton hidden=0",
                                                      "view shown floatButton", "view gone floatButton"}));
}

// Each added button records its title in `ran` through a captured `this`, so a Popup must stay
// where it was built. The main window is made key before the popup exists, because the tests
// expect the panel to be centred in it and the key status to return to it.
struct Popup {
  TestContext tc;
  std::shared_ptr<ui::Window> mainWindow = std::make_shared<ui::Window>();
  std::shared_ptr<SuspersionShowView> popup;
  std::vector<std::string> ran;

  Popup() {
    mainWindow->makeKeyAndVisible();
    popup = SuspersionShowView::initWithNewWindow();
  }
  void add(const std::string& title, ui::ImagePtr image) {
    popup->addCustomButtonTitle(title, std::move(image), [this, title] { ran.push_back(title); });
  }
  // Dismissal by a tap outside is switched on before showing; the backdrop tap further down relies
  // on it. The loop then runs until idle, so the tests read the panel after the work that showing
  // has queued.
  void show() {
    popup->setShouldDismissOnTapOutside(true);
    popup->showViewController(nullptr, std::nullopt, nullptr, 2);
    tc.loop().runUntilIdle();
  }
};

TEST(SuspersionShowView, ButtonsFlowInRowsAndThePanelGrowsToHoldThem) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> entries;  // title, has an image
    std::vector<ui::Rect> frames;
    double panelHeight;
  };
  for (const Case& c : {
           // A titled button is 60 x 53 with gaps of 5 across and 10 down. Four fill the width: 4
           // * 60 + 5 * 5 = 265. The columns start at 5, 70, 135 and 200, and a second row at 10 +
           // 53 + 10 = 73. The height is 10 + 53 + 10 = 73 for one row and 73 + 63 = 136 for two.
           // An image-only button at 12 ends at 65, just where a titled one at 5 does, so the next
           // still starts at 70. With no entries the panel is 70 high, not 10.
           Case{"one row of four",
                {{"a", true}, {"b", true}, {"c", true}, {"d", true}},
                {{5, 10, 60, 53}, {70, 10, 60, 53}, {135, 10, 60, 53}, {200, 10, 60, 53}},
                73},
           Case{"five make two rows",
                {{"a", true}, {"b", true}, {"c", true}, {"d", true}, {"e", true}},
                {{5, 10, 60, 53}, {70, 10, 60, 53}, {135, 10, 60, 53}, {200, 10, 60, 53}, {5, 73, 60, 53}},
                136},
           Case{"no title: image only, 53 wide, spacing 12; no image: title only",
                {{"", true}, {"b", false}},
                {{12, 10, 53, 53}, {70, 10, 60, 53}},
                73},
           Case{"empty list", {}, {}, 70},
       }) {
    SCOPED_TRACE(c.what);
    // A new popup for each case, since the buttons of one popup add up.
    Popup p;
    for (const auto& [title, image] : c.entries) p.add(title, image ? icon() : nullptr);
    p.show();
    // Stops here on a wrong count, as the loop below indexes by the expected frames.
    ASSERT_EQ(p.popup->inputs().size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_EQ(p.popup->inputs()[i]->frame(), c.frames[i]) << i;
    EXPECT_DOUBLE_EQ(p.popup->contentView()->height(), c.panelHeight);
    EXPECT_DOUBLE_EQ(p.popup->contentView()->width(), 265);
    // Centred in the key window.
    EXPECT_EQ(p.popup->view()->frame(),
              (ui::Rect{(375 - 265) / 2.0, (667 - c.panelHeight) / 2, 265, c.panelHeight}));
  }
}

TEST(SuspersionShowView, ButtonLayoutPutsTheIconOverOneLineOfTitle) {
  Popup p;
  p.add("扫码", icon());
  p.add("", icon());
  p.add("只有字", nullptr);
  p.show();
  auto& both = *p.popup->inputs()[0];
  EXPECT_EQ(both.subuttonType, SuspersionShowButton::ImageAndTitle);
  // The button is 60 x 53 and the picture has the upper 80 percent, 42.4 points. A 40-point square
  // centred there starts at x = (60 - 40) / 2 = 10 and y = 1.2. The title has the remaining 20
  // percent, 10.6 points high, and starts one point below the picture's share, at 43.4.
  EXPECT_EQ(both.imageRectForContentRect(both.bounds()), (ui::Rect{10, (0.8 * 53 - 40) / 2, 40, 40}));
  EXPECT_EQ(both.titleRectForContentRect(both.bounds()), (ui::Rect{0, 0.8 * 53 + 1, 60, 0.2 * 53}));
  EXPECT_EQ(both.titleLabel().font(), ui::Font::systemFont(12));
  EXPECT_EQ(both.currentTitleColor(), ui::Color::white());
  auto& imageOnly = *p.popup->inputs()[1];
  EXPECT_EQ(imageOnly.subuttonType, SuspersionShowButton::ImageOnly);
  // Without a title the button is 53 square and the picture 50, which leaves 1.5 on each side.
  EXPECT_EQ(imageOnly.imageRectForContentRect(imageOnly.bounds()), (ui::Rect{1.5, 1.5, 50, 50}));
  auto& titleOnly = *p.popup->inputs()[2];
  EXPECT_EQ(titleOnly.subuttonType, SuspersionShowButton::TitleOnly);
  EXPECT_EQ(titleOnly.titleRectForContentRect(titleOnly.bounds()), (ui::Rect{0, 0, 60, 53}));
}

TEST(SuspersionShowView, OwnWindowIsKeyWhileShownAndTheOldOneIsKeyAgainAtOnceOnHiding) {
  Popup p;
  p.add("a", icon());
  // Made before showing, so that it also catches the "shown" line.
  LogCapture traces(LogCapture::Trace);
  p.show();
  auto& app = ui::Application::shared();
  ASSERT_TRUE(p.popup->alertWindow());
  EXPECT_EQ(app.keyWindow(), p.popup->alertWindow());
  EXPECT_TRUE(traces.contains("view shown floatPanel"));
  EXPECT_DOUBLE_EQ(p.popup->backgroundView()->alpha(), 0.7);
  EXPECT_DOUBLE_EQ(p.popup->view()->alpha(), 1);

  p.popup->inputs()[0]->tap();
  // The clock has not moved since the tap, so the key window is handed back at the start of the
  // fade, while the panel is still up. The "gone" line, the release of the popup's own window and
  // the removal of the panel wait for the full kFade.
  EXPECT_EQ(app.keyWindow(), p.mainWindow);  // before the fade ends
  EXPECT_FALSE(traces.contains("view gone floatPanel"));
  p.tc.loop().advance(SuspersionShowView::kFade);
  EXPECT_TRUE(traces.contains("view gone floatPanel"));
  EXPECT_FALSE(p.popup->alertWindow());
  EXPECT_FALSE(p.popup->view()->superview());
}

TEST(SuspersionShowView, ATapRunsOneActionOnceAndATapOutsideRunsNone) {
  {
    Popup p;
    p.add("a", icon());
    p.add("b", icon());
    p.show();
    p.popup->inputs()[1]->tap();
    p.popup->inputs()[1]->tap();  // during the fade
    // A different button during the fade must do nothing either: the first tap closes the whole
    // panel to choices, not just its own button.
    p.popup->inputs()[0]->tap();
    p.tc.loop().advance(1);
    EXPECT_EQ(p.ran, (std::vector<std::string>{"b"}));
  }
  {
    Popup p;
    p.add("a", icon());
    p.show();
    // Beside the panel, on the backdrop.
    auto* window = p.popup->alertWindow().get();
    ASSERT_TRUE(window);
    auto recognizers = p.popup->backgroundView()->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    auto tap = std::static_pointer_cast<ui::TapGestureRecognizer>(recognizers[0]);
    // One row puts the panel at x 55 to 320 and y 297 to 370, so this point is well outside it.
    EXPECT_TRUE(tap->testTap({10, 10}));
    p.tc.loop().advance(1);
    EXPECT_TRUE(p.ran.empty());
    EXPECT_FALSE(p.popup->view()->superview());
    EXPECT_EQ(ui::Application::shared().keyWindow(), p.mainWindow);
  }
}

TEST(SuspersionShowButton, HighlightDarkensTheDefaultColourAndAStyleAppliesOnShowing) {
  // Each colour channel loses 0.2 and stops at zero, so 0.1 becomes exactly 0 and not -0.1. Alpha
  // is kept.
  ui::Color darker = SuspersionShowButton::darkerColorForColor({0.5, 0.1, 1, 0.4});
  EXPECT_NEAR(darker.red, 0.3, 1e-12);
  EXPECT_EQ(darker.green, 0);
  EXPECT_NEAR(darker.blue, 0.8, 1e-12);
  EXPECT_EQ(darker.alpha, 0.4);
  Popup p;
  p.popup->buttonFormatBlock = [] {
    SuspersionButtonStyle style;
    style.backgroundColor = ui::Color{0.5, 0.5, 0.5, 1};
    style.borderColor = ui::Color::white();  // without a width: not applied
    style.cornerRadius = 8;
    return style;
  };
  // The format block is set before the button is added, but its colours only show up after show().
  p.add("a", icon());
  auto& button = *p.popup->inputs()[0];
  button.setHighlighted(true);
  EXPECT_EQ(button.backgroundColor(), ui::Color::clear());  // no default colour yet
  p.show();
  EXPECT_EQ(button.backgroundColor(), (ui::Color{0.5, 0.5, 0.5, 1}));
  EXPECT_EQ(button.layer().borderColor, ui::Color::black());
  // The button is still highlighted from the call before show(), so this relies on setHighlighted
  // acting even when the value does not change. The red channel goes from 0.5 to 0.3.
  button.setHighlighted(true);
  EXPECT_NEAR(button.backgroundColor().red, 0.3, 1e-12);
  button.setHighlighted(false);
  EXPECT_EQ(button.backgroundColor(), (ui::Color{0.5, 0.5, 0.5, 1}));
}

}  // namespace
}  // namespace qvb::test
