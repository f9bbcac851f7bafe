// The page hides and shows the navigation bar in the real engine: the web
// view follows the bar, so the page itself grows and shrinks by the bar's
// height (the status bar's strip stays).

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

// Sends each command once the one before it has resized the page, noting
// the page's height before the first and after each.
constexpr const char* kSteps =
    "<script>var heights = [];"
    "var steps = ["
    "  {methodName: 'controllNavigateLayout', show: 0},"
    "  {methodName: 'controllNavigateLayout', show: 1},"
    "  {methodName: 'navbarForeverHidden'}];"
    "function next() {"
    "  heights.push(innerHeight);"
    "  if (steps.length) QVBJSBridge(steps.shift()); else report(heights); }"
    "addEventListener('resize', function () {"
    "  if (innerHeight !== heights[heights.length - 1]) next(); });"
    "addEventListener('load', next);</script><p>bar</p>";

TEST_F(AppEngineTest, HidingAndShowingTheBarChangesThePagesHeightByTheBarsHeight) {
  PageServer site;
  site.page("/bar.html", std::string(kReport) + kSteps);
  site.start();
  AppRun run =
      launch(site.url("/bar.html"), waitForReport(site.origin()) + "end\n",
             {{"is_bottom_menu", "0"}, {"is_nav_menu", "1"}, {"NavBarAlpha", "1"}, {"JSControlNavBar", "1"}});
  if (HasFatalFailure()) return;
  fnd::Value heights = reportOf(run, site.origin());
  ASSERT_TRUE(heights.is_array() && heights.size() == 4u) << heights << run.both();
  const int shown = heights[0].get<int>();
  EXPECT_EQ(heights, fnd::Value::array({shown, shown + 44, shown, shown + 44})) << run.both();
  EXPECT_TRUE(run.with("alert ").empty()) << run.both();
}

}  // namespace
}  // namespace qvb::test
