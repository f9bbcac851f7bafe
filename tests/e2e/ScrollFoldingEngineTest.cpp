// Scrolling a long tab page in the engine on a notched phone: with the
// page's "SlideHideNav" and "SlideHideTab" on, the bars fold away as the
// page goes up and come back on the way down.

#include <gtest/gtest.h>

#include <memory>

#include "e2e/WrapperEngineFixture.h"
#include "launch/AppDelegate.h"
#include "shell/GXViewController.h"
#include "shell/SliderViewController.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "web/ViewController.h"

namespace qvb::test {
namespace {

// Builds the app's tab shell around a live web page, scrolls that page with engine input and reads
// the positions of the two bars. The test installs the context, the web view factory and the page
// maker first, then creates the tab controller and shows it in a window. The page turns folding on
// from its load event, so the test waits for both flags before it scrolls. One drag folds the
// bars, a second in the other direction brings them back.
class ScrollFoldingEngineTest : public WrapperEngineTest {
 protected:
  // The page maker is static and would outlast the test, so it is cleared here. Window and tabs
  // are released before the base class tears down, because they hold web views made by its
  // factory.
  void TearDown() override {
    GXViewController::setWebPageMaker({});
    window.reset();
    tabs.reset();
    WrapperEngineTest::TearDown();
  }

  std::shared_ptr<GXViewController> tabs;
  std::shared_ptr<ui::Window> window;
};

TEST_F(ScrollFoldingEngineTest, ScrollingALongPageFoldsBothBarsAwayAndBackOnTheWayUp) {
  Site site;
  site.page("/long",
            "<style>html,body{margin:0}</style><div style='height:4000px'></div><script>"
            "addEventListener('load', function () {"
            "QVBJSBridge({methodName: 'SlideHideNav', open: 1});"
            "QVBJSBridge({methodName: 'SlideHideTab', open: 1}); });</script>");
  site.page("/other", "<p>other</p>");
  auto entry = [](const std::string& url) {
    return fnd::Value{{"btn_txt", "T"}, {"btn_url", url}, {"btn_function", "\"\""}};
  };
  installAppContext(fnd::Value{{"is_nav_menu", "1"},
                               {"NavBarAlpha", "1"},
                               {"is_bottom_menu", "1"},
                               {"TabbarAlpha", "1"},
                               {"Tabbar", fnd::Value{entry(site.url("/long")), entry(site.url("/other"))}}},
                    "375x812@3x");
  // The deleter does nothing: factory_ remains the owner, and the context only borrows it.
  ctx_->setWebViewFactory(std::shared_ptr<web::WebViewFactory>(factory_.get(), [](web::WebViewFactory*) {}));
  SliderViewController::sharedSliderController().showNavBar = true;
  GXViewController::setWebPageMaker(AppDelegate::tabPageMaker());
  tabs = std::make_shared<GXViewController>();
  window = std::make_shared<ui::Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();

  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(0));
  auto page = std::dynamic_pointer_cast<ViewController>(nav->viewControllers().at(0));
  ASSERT_TRUE(page);
  ui::View& bar = *tabs->tabBarView;
  auto& view = *page->myWebView()->myWebView();
  auto& scroll = view.scrollView();
  ASSERT_TRUE(waitFor([&] { return page->scorllHiddenNavbar && page->scorllHiddenTabbar; }));
  // Without the laid-out height of 4000 there would be nothing to scroll.
  ASSERT_TRUE(waitFor([&] { return scroll.contentSize().height == 4000; }));
  ASSERT_EQ(page->navHight.constant(), 88);
  // The screen is 812 high, so a bar at 729 takes up the last 83 points. Fully folded it sits at
  // 812, just below the screen, while the navigation bar shrinks from 88 to 44.
  ASSERT_EQ(bar.y(), 729);

  // Up the page: both bars fold away while the finger moves.
  for (int step = 0; step < 40 && (page->navHight.constant() > 44 || bar.y() < 812); ++step) {
    const double before = scroll.contentOffset().y;
    web::engine::deliverScroll(view, 0, 1);
    // Lets the page move before the next step is sent. The result is ignored: the loop is bounded
    // by its 40 steps, and the checks after it decide.
    waitFor([&] { return scroll.contentOffset().y != before; }, 2);
  }
  EXPECT_EQ(page->navHight.constant(), 44);
  EXPECT_EQ(bar.y(), 812);
  web::engine::deliverScroll(view, 0, 0, true);
  // The last argument above ended the drag. The hidden flags are read once the page has noticed
  // that.
  ASSERT_TRUE(waitFor([&] { return !page->dragScrol; }));
  EXPECT_TRUE(page->scrolHiddenNav);
  EXPECT_TRUE(page->scrolHiddenTab);

  // Back down: they come back.
  for (int step = 0; step < 40 && (page->navHight.constant() < 88 || bar.y() > 729); ++step) {
    const double before = scroll.contentOffset().y;
    web::engine::deliverScroll(view, 0, -1);
    // At the top of the page the offset can no longer change, so a navigation bar back at 88 also
    // ends the wait.
    waitFor([&] { return scroll.contentOffset().y != before || page->navHight.constant() == 88; }, 2);
  }
  web::engine::deliverScroll(view, 0, 0, true);
  // Waits rather than checks at once, so the bars may finish returning after the drag has ended.
  EXPECT_TRUE(waitFor([&] { return page->navHight.constant() == 88 && bar.y() == 729; }));
}

}  // namespace
}  // namespace qvb::test
