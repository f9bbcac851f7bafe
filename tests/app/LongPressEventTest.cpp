// The long-press event: a finger held at a point of the front-most web view
// reaches the first long-press recognizer from the touched view up, and
// refuses what it cannot do.

#include <gtest/gtest.h>

#include <memory>

#include "EventsFixture.h"
#include "app/EventRunner.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"
#include "web/HeadlessWebView.h"

namespace qvb::app {
namespace {

// Holds a finger on a headless web view through the event script and records where its recognizer
// saw the press begin. The fixture places the web view in a window and attaches the recognizer;
// its callback adds the point to a list. One test checks the point and the final state. The other
// breaks one condition after another and checks the reason given and that the list stays empty.
class LongPressEventTest : public test::EventsTest {
 protected:
  LongPressEventTest() {
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    web = factory.makeWebView(web::Configuration{});
    // The view starts 64 below the window's top and fills the rest: 64 + 603 = 667.
    web->setFrame({0, 64, 375, 603});
    root->view()->addSubview(web);
    press = std::make_shared<ui::LongPressGestureRecognizer>(
        [this](ui::GestureRecognizer& r) {
          // Only the Began state is recorded, so one press adds one point even though the
          // recognizer goes on to Ended. The point is in the web view's own coordinates.
          if (r.state() == ui::GestureState::Began) at.push_back(r.locationInView(web.get()));
        },
        "handleLongPress:");
    web->addGestureRecognizer(press);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  web::HeadlessWebViewFactory factory{loop};
  std::shared_ptr<web::WebView> web;
  std::shared_ptr<ui::LongPressGestureRecognizer> press;
  std::vector<ui::Point> at;
};

TEST_F(LongPressEventTest, APressReachesTheWebViewsRecognizerAtItsPoint) {
  auto lines = run("long-press 80 100.5\n");
  EXPECT_EQ(lines, std::vector<std::string>{"event long-press 80 100.5"});
  ASSERT_EQ(at.size(), 1u);
  // The event's numbers count from the web view's corner: y stays 100.5 here, although in the
  // window it is 164.5.
  EXPECT_EQ(at[0], (ui::Point{80, 100.5}));
  EXPECT_EQ(press->state(), ui::GestureState::Ended);
}

TEST_F(LongPressEventTest, WhatCannotBePressedIsRefused) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // The text "nan" is refused as not being a number. 400 exceeds the width of 375 and -1 lies left
  // of the edge, so both are well formed but outside.
  for (const auto& c : {Case{"long-press 80", "long-press needs two numbers, X and Y"},
                        Case{"long-press x 1", "long-press needs two numbers, X and Y"},
                        Case{"long-press 1 nan", "long-press needs two numbers, X and Y"},
                        Case{"long-press 400 10", "the point lies outside the web view"},
                        Case{"long-press -1 10", "the point lies outside the web view"}}) {
    EXPECT_EQ(run(std::string(c.line) + "\n"),
              std::vector<std::string>{std::string("event refused ") + c.line + ": " + c.reason});
  }
  // The point is inside the view, but a disabled recognizer does not count, so the reason changes.
  press->setEnabled(false);
  EXPECT_EQ(run("long-press 10 10\n"),
            std::vector<std::string>{"event refused long-press 10 10: nothing there takes a long press"});
  // With the view gone from the window, the missing web view is reported instead of the disabled
  // recognizer.
  web->removeFromSuperview();
  EXPECT_EQ(run("long-press 10 10\n"),
            std::vector<std::string>{"event refused long-press 10 10: no web view is on screen"});
  EXPECT_TRUE(at.empty());
}

}  // namespace
}  // namespace qvb::app
