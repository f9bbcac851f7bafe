// qvb-app with a bottom tab bar in the real engine: the first tab's page
// loads at start, and touching the second tab's button loads its page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

// Runs the app against a small local site with two pages, one for each tab, and drives it with an
// event script handed to runQvbApp. The checks then read the output the run left behind, so they
// compare positions of lines rather than live state.
TEST(TabBarEngine, TouchingTabOneLoadsItsPage) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  std::filesystem::create_directories(dir / "site");
  std::ofstream(dir / "site" / "first.html") << "<!doctype html><title>First</title><p>first</p>";
  std::ofstream(dir / "site" / "second.html") << "<!doctype html><title>Second</title><p>second</p>";
  LocalHttpServer site;
  // One request per connection and a one second read timeout keep an idle connection of the engine
  // from holding a server thread for long.
  site.server().set_keep_alive_max_count(1);
  site.server().set_read_timeout(1, 0);
  site.server().set_mount_point("/", (dir / "site").string());
  site.start();
  const std::string first = site.url("/first.html");
  const std::string second = site.url("/second.html");
  // btn_function is a text of two quote characters, not an empty one.
  auto entry = [](const std::string& title, const std::string& url) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", url}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  };
  copyDemoBundle(dir / "bundle",
                 fnd::Value{{"MainUrl", first},
                            {"is_bottom_menu", "1"},
                            {"HomePage", "0"},
                            {"Tabbar", fnd::Value{entry("One", first), entry("Two", second)}}});

  std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                   "--data",   (dir / "data").string(),
                                   "--device", "375x812@3x",
                                   "--engine", "webkit",
                                   "--trace",  "--run-for",
                                   "60",       "--events",
                                   "-"};
  for (const auto& a : localHostSettings()) args.push_back(a);
  // The script waits for the first page before it taps, so the touch can't come before the app is
  // up. The second wait keeps "end" from being reached before the page under test has loaded.
  AppRun run =
      runQvbApp(args, dir.path(),
                "wait-for web loaded " + first + "\ntap Two\nwait-for web loaded " + second + "\nend\n");
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_GE(run.first("event end"), 0) << run.both();
  // The order to prove is touch, then tab change, then loaded page.
  long tapped = run.first("event tap Two");
  long tab = run.first("tab 1 RootNavigationContoller");
  long loaded = run.first("web loaded " + second);
  EXPECT_GT(tab, tapped) << run.both();
  EXPECT_GT(loaded, tab) << run.both();
  // Only the touch loads the second page.
  EXPECT_GT(run.first("web load " + second), tapped) << run.both();
  // The bar ends at the bottom edge of the 375x812 screen: 729 + 83 = 812.
  EXPECT_GE(run.first("view tabbar frame=0,729,375,83"), 0) << run.both();
}

}  // namespace
}  // namespace qvb::test
