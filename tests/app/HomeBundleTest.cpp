// qvb-app on a bundle whose first tab is the native home page, against a
// server on 127.0.0.1: the sections and cells it shows, the kept reply, and
// the same sections from the kept reply once the server is gone.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/QvbAppProcess.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

// Runs the app process twice over one data directory and reads its trace to check the layout of
// the home tab. The three blocks of this reply become three sections, and the first run must leave
// a property list behind. The server is then destroyed, so the second run can match the same lines
// only from what the first one kept. The order of the two runs therefore matters.
const char* const kReply = R"({"all_data":[
  {"type":"banner","height":150,"list":[{"imgurl":"","link":""}]},
  {"type":"gongge","num":4,"list":[{"title":"a","width":40,"height":40},{"title":"b","width":40,"height":40}]},
  {"type":"piclist","list":[{"title":"g"}]}]})";

TEST(QvbAppHome, TheHomeTabShowsTheServersBlocksAndKeepsThemForLater) {
  TempDir dir;
  auto server = std::make_unique<LocalHttpServer>();
  // The body is JSON but goes out as text/html, so the sections checked below appear only if the
  // app parses it whatever its declared type.
  server->server().Get("/api/home.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kReply, "text/html");
  });
  server->start();
  const std::string home = server->url("/home/main");
  // The value of btn_function is a string of two quote characters, not an empty string.
  auto entry = [](const std::string& title, const std::string& url) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", url}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  };
  copyDemoBundle(dir / "bundle", fnd::Value{{"is_bottom_menu", "1"},
                                            {"HomePage", "0"},
                                            {"nativeMainMatchUrl", server->url("/home/*")},
                                            {"nativeMainApiUrl", server->url("/api/*.json")},
                                            {"isNativeMainNav", "1"},
                                            {"nativeMainNavTitleName", "Home"},
                                            {"Tabbar", fnd::Value{entry("Home", server->url("/home/home")),
                                                                  entry("Web", server->url("/web.html"))}}});
  // Both runs share the bundle and the data directory, which is what lets the second find the
  // reply of the first. The script ends the run once a cell of the last section has appeared.
  auto run = [&] {
    std::vector<std::string> args = {"--bundle", (dir / "bundle").string(),
                                     "--data",   (dir / "data").string(),
                                     "--trace",  "--engine",
                                     "headless", "--run-for",
                                     "60",       "--events",
                                     "-"};
    for (const auto& a : localHostSettings()) args.push_back(a);
    return runQvbApp(args, dir.path(), "wait-for collection cell 2.0\nend\n");
  };
  AppRun first = run();
  EXPECT_EQ(first.status, 0) << first.both();
  EXPECT_GE(first.first("collection reload sections=3"), 0) << first.both();
  // The banner is 150 high and the next section starts at 160, so 10 lies between them. With num 4
  // the width is 375 / 4 = 93.75, shown as 93. The section after it starts at 160 + 80 + 10 = 250.
  EXPECT_GE(first.first("collection section 1 items=2 first=0,160 93x80"), 0) << first.both();
  EXPECT_GE(first.first("collection cell 0.0 PageScrollCollectionViewCell 0,0 375x150"), 0) << first.both();
  EXPECT_GE(first.first("collection cell 2.0 GoodsViewCollectionViewCell 0,250 375x100"), 0) << first.both();
  EXPECT_TRUE(fs::exists(dir / "data" / "Documents" / "mainData.plist"));

  // Destroying the server leaves the addresses in the bundle unanswered; it must come after the
  // first run has stored its reply.
  server.reset();
  AppRun second = run();
  EXPECT_EQ(second.status, 0) << second.both();
  EXPECT_GE(second.first("collection reload sections=3"), 0) << second.both();
  EXPECT_GE(second.first("collection cell 2.0 GoodsViewCollectionViewCell 0,250 375x100"), 0)
      << second.both();
}

}  // namespace
}  // namespace qvb::test
