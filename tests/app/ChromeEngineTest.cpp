// qvb-app with a bottom tab bar in the real engine on a notched phone: a
// page's chrome commands reach the bar, the status bar and the navigation
// bar; a tab's rewritten title is what a finger finds; a function tab whose
// address is a script runs in the page on screen.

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

// The first tab's page: on load it rewrites tabs (two indexes that name no
// tab button, then tab 1), turns the bar red, sets a title that must stay
// text ("<\/" keeps this page's own script element open), and hides the
// status bar.
constexpr const char* kCommands = R"(<!doctype html><title>Commands</title><p>commands</p>
<script>
function send(body) { QVBJSBridge(body); }
window.addEventListener('load', function () {
  send({methodName: 'ChangeTabbar', content: JSON.stringify({itemId: 99, title: 'Wrong'})});
  send({methodName: 'ChangeTabbar', content: JSON.stringify({itemId: 3, title: 'Wrong'})});
  send({methodName: 'ChangeTabbar', content: JSON.stringify({itemId: 1, title: 'Renamed'})});
  send({methodName: 'tabbarColor', color: '#FF0000'});
  send({methodName: 'navbarTitle', title: 'a "b" \'c\' <\/script><script>evaluated()<\/script>\u2028d'});
  send({methodName: 'setStatusBarHidden', hidden: 0});
});
</script>)";

// The second tab's page hides the bar.
constexpr const char* kHider = R"(<!doctype html><title>Hider</title><p>hider</p>
<script>
window.addEventListener('load', function () {
  QVBJSBridge({methodName: 'controlBottomTabLayout', show: 0});
});
</script>)";

class ChromeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!web::engine::EngineWebViewFactory::displayAvailable())
      GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
    std::filesystem::create_directories(dir / "site");
    std::ofstream(dir / "site" / "commands.html") << kCommands;
    std::ofstream(dir / "site" / "hider.html") << kHider;
    std::ofstream(dir / "site" / "ran.html") << "<!doctype html><title>Ran</title><p>ran</p>";
    site.server().set_keep_alive_max_count(1);
    site.server().set_read_timeout(1, 0);
    site.server().set_mount_point("/", (dir / "site").string());
    site.start();
  }

  AppRun run(const std::string& events) {
    auto entry = [](const std::string& title, const std::string& url, const std::string& function) {
      return fnd::Value{
          {"btn_txt", title}, {"btn_url", url}, {"btn_function", function}, {"btn_nav_title", title}};
    };
    copyDemoBundle(
        dir / "bundle",
        fnd::Value{{"is_bottom_menu", "1"},
                   {"HomePage", "0"},
                   {"JSControlTabBar", "1"},
                   {"tabBackgroundType", "1"},
                   {"TabbarAlpha", "1"},
                   {"controlHidenNavBar", 1},
                   {"Tabbar", fnd::Value{entry("One", commands(), "\"\""),
                                         entry("Two", site.url("/hider.html"), "\"\""),
                                         entry("Script", "javascript:location.href='ran.html'", "20")}}});
    std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                     "--data",   (dir / "data").string(),
                                     "--device", "375x812@3x",
                                     "--engine", "webkit",
                                     "--trace",  "--run-for",
                                     "60",       "--events",
                                     "-"};
    for (const auto& a : localHostSettings()) args.push_back(a);
    return runQvbApp(args, dir.path(), events);
  }
  std::string commands() const { return site.url("/commands.html"); }

  TempDir dir;
  LocalHttpServer site;
};

TEST_F(ChromeEngine, APagesCommandsChangeTheBarsAndTheRewrittenTabIsTouchable) {
  AppRun r = run("wait-for web loaded " + commands() +
                 "\nwait-for view tabbar color=1,0,0,1\nwait-for statusbar hidden=1\n"
                 "wait-for view navbar frame=0,0,375,68\ntap Renamed\nwait-for web loaded " +
                 site.url("/hider.html") + "\nwait-for view tabbar frame=0,812,375,83\ntap Wrong\nend\n");
  EXPECT_EQ(r.status, 0) << r.both();
  ASSERT_GE(r.first("event end"), 0) << r.both();
  // The two indexes that name no tab button changed nothing a finger finds.
  EXPECT_EQ(r.with("event refused tap Wrong:").size(), 1u) << r.both();
  EXPECT_TRUE(r.with("event refused tap Renamed").empty()) << r.both();
  // No command replies: the title evaluated nothing in the page.
  EXPECT_LT(r.first([](const std::string& l) {
    return l.rfind("web evaluate", 0) == 0 && l.find("evaluated") != std::string::npos;
  }),
            0)
      << r.both();
}

TEST_F(ChromeEngine, AFunctionTabWhoseAddressIsAScriptRunsInTheShownPage) {
  AppRun r = run("wait-for web loaded " + commands() + "\ntap Script\nwait-for web loaded " +
                 site.url("/ran.html") + "\nend\n");
  EXPECT_EQ(r.status, 0) << r.both();
  ASSERT_GE(r.first("event end"), 0) << r.both();
  // The first tab's page went there: the second tab never loaded.
  EXPECT_LT(r.first("web load " + site.url("/hider.html")), 0) << r.both();
}

}  // namespace
}  // namespace qvb::test
