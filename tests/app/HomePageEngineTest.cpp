// qvb-app in the real engine: a home tab shows its blocks, and a link in a
// web tab that the router maps to the home page pushes another home page
// with the blocks of its own address.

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

// Serves a small site from a temporary directory and drives the app through a shop tab, a web tab
// and a link that clicks itself. The two native pages have different numbers of blocks, so the
// trace tells which one was laid out. Checks on the positions of trace lines then prove the order:
// web page loaded, home page pushed, its single section shown. The test needs a display and is
// skipped without one.
TEST(HomePageEngine, ALinkTheRouterMapsPushesTheHomePageWithItsBlocks) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  std::filesystem::create_directories(dir / "site" / "native");
  std::ofstream(dir / "site" / "start.html")
      << "<!doctype html><title>Start</title><a id=go href=\"native/other\">home</a>"
         "<script>addEventListener('load', () => setTimeout(() => document.getElementById('go').click(), "
         "100));"
         "</script>";
  std::ofstream(dir / "site" / "native" / "shop.html")
      << R"({"all_data":[{"type":"banner","height":120,"list":[{"imgurl":"","link":""}]},)"
         R"({"type":"twotext","list":[{"titles":[{"left_text":"a","left_textsize":14}]}]}]})";
  // One block here against two in shop.html: "sections=1" in the trace can only come from the
  // pushed page.
  std::ofstream(dir / "site" / "native" / "other.html") << R"({"all_data":[{"type":"piclist","list":[{}]}]})";
  LocalHttpServer site;
  site.server().set_mount_point("/", (dir / "site").string());
  site.start();
  auto entry = [](const std::string& title, const std::string& url) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", url}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  };
  // For the link, the star stands for "other", so its blocks are asked for at /native/other.html.
  // The Shop tab reaches shop.html the same way.
  copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", site.url("/start.html")},
                                            {"is_bottom_menu", "1"},
                                            {"HomePage", "0"},
                                            {"Tabbar", fnd::Value{entry("Shop", site.url("/native/shop")),
                                                                  entry("Web", site.url("/start.html"))}},
                                            {"nativeMainMatchUrl", site.url("/native/*")},
                                            {"nativeMainApiUrl", site.url("/native/*.html")}});
  std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                   "--data",   (dir / "data").string(),
                                   "--engine", "webkit",
                                   "--trace",  "--run-for",
                                   "60",       "--events",
                                   "-"};
  for (const auto& a : localHostSettings()) args.push_back(a);
  // The shop's second section must show before the tap on Web, or its own lines could mix with
  // those of the pushed page. The script then waits for the push and for the new page's reload
  // before it ends.
  AppRun run = runQvbApp(args, dir.path(),
                         "wait-for collection cell 1.0\ntap Web\nwait-for push MainViewController\n"
                         "wait-for collection reload sections=1\nend\n");
  EXPECT_EQ(run.status, 0) << run.both();
  // The banner is 120 high, and with the same 10 between sections the text block starts at 130.
  EXPECT_GE(run.first("collection cell 1.0 TwoTextCollectionViewCell 0,130 375x29"), 0) << run.both();
  long pushed = run.first("push MainViewController animated=1");
  // The push has to follow the load of the start page, since the link lives in that page.
  EXPECT_GT(pushed, run.first("web loaded " + site.url("/start.html"))) << run.both();
  EXPECT_GT(run.first("collection reload sections=1"), pushed) << run.both();
  // The link's own address never loads: the native page stands for it.
  EXPECT_LT(run.first("web load " + site.url("/native/other")), 0) << run.both();
}

}  // namespace
}  // namespace qvb::test
