// swipe moves the front-most scroll view a screen's width or height; a
// paging one settles on its page. Windows of a higher level lie in front.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "EventsFixture.h"
#include "app/EventRunner.h"
#include "ui/ScrollView.h"
#include "ui/UiFixture.h"
#include "ui/Window.h"

namespace qvb::app {
namespace {

class SwipeEventTest : public test::EventsTest {
 protected:
  // A window showing a paging scroll view of three pages across and two down.
  std::shared_ptr<ui::ScrollView> pagesIn(const std::shared_ptr<ui::Window>& window) {
    auto pages = std::make_shared<ui::ScrollView>(window->bounds());
    pages->setContentSize({3 * window->width(), 2 * window->height()});
    pages->setPagingEnabled(true);
    window->rootViewController()->view()->addSubview(pages);
    return pages;
  }
  std::shared_ptr<ui::Window> window(double level) {
    auto w = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    w->setRootViewController(std::make_shared<ui::ViewController>());
    w->setWindowLevel(level);
    return w;
  }
};

TEST_F(SwipeEventTest, SwipesTurnTheFrontMostScrollViewAndRefuseOtherwise) {
  auto main = window(ui::WindowLevel::Normal);
  main->makeKeyAndVisible();
  auto none = run("swipe left\n");
  EXPECT_TRUE(has(none, "event refused swipe left: no scroll view on screen"));

  auto pages = pagesIn(main);
  auto lines = run("swipe left\nswipe left\nswipe left\nswipe right\nswipe up\nswipe sideways\n");
  EXPECT_TRUE(has(lines, "event refused swipe sideways: swipe needs left, right, up or down"));
  // The third swipe left bounced back from past the last page.
  EXPECT_EQ(pages->contentOffset(), (ui::Point{375, 667}));
  run("swipe down\nswipe down\n");
  EXPECT_EQ(pages->contentOffset(), (ui::Point{375, 0}));

  // A window of the alert level lies in front of the key window.
  auto alert = window(ui::WindowLevel::Alert);
  auto front = pagesIn(alert);
  alert->makeKeyAndVisible();
  main->makeKeyAndVisible();
  run("swipe left\n");
  EXPECT_EQ(front->contentOffset().x, 375);
  EXPECT_EQ(pages->contentOffset().x, 375);
  front->setScrollEnabled(false);
  EXPECT_TRUE(
      has(run("swipe left\n"), "event refused swipe left: the scroll view on screen does not scroll"));
}

}  // namespace
}  // namespace qvb::app
