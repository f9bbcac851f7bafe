// qvb-app in the real engine on examples/start, twice with one data folder:
// the first launch of the version shows the guide pages (turned by swipes,
// left by the enter button) while the advertisement request caches its
// picture; the next shows the launch image with that advertisement, skipped
// once the first page has loaded under it, then the privacy statement,
// agreed. The bundle's site is served here, the
// advertisement request answered with the site's canned reply.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "app/QvbAppProcess.h"
#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/Value.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

TEST(StartBundleEngine, GuidePagesOnTheFirstLaunchThenTheCachedAdvertisementAndThePrivacyStatement) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  const fs::path source = sourceDir() / "examples" / "start";
  LocalHttpServer site;
  std::mutex mutex;
  std::string advReply;
  int advRequests = 0;
  site.server().Post("/api/adv", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    ++advRequests;
    res.set_content(advReply, "text/html");
  });
  site.server().set_mount_point("/", (source / "site").string());
  site.start();
  const std::string main = site.url("/index.html");

  auto reply = fnd::parseJson(fnd::readFile(source / "site" / "api" / "adv.json").value_or(""));
  ASSERT_TRUE(reply && reply->is_object());
  (*reply)["datas"]["ad_pic"] = site.url("/adv.png");
  (*reply)["datas"]["ad_url"] = site.url("/terms.html");
  {
    std::lock_guard lock(mutex);
    advReply = fnd::toJson(*reply);
  }
  auto config = fnd::plistParse(fnd::readFile(source / "Setting.plist").value_or(""));
  ASSERT_TRUE(config && config->is_object());
  (*config)["MainUrl"] = main;
  (*config)["api_adve"] = site.url("/api/adv");
  (*config)["privacy_statement_clause_url_left"] = site.url("/terms.html");
  (*config)["privacy_statement_clause_url_right"] = site.url("/terms.html");
  fs::create_directories(dir / "bundle");
  writeConfig(dir / "bundle", *config);
  for (const char* file : {"Info.plist", "MyNewlauchImg.png", "guide1.png", "guide2.png", "guide3.png"})
    fs::copy_file(source / file, dir / "bundle" / file);
  writeText(dir / "fakes.json", "{}");
  const auto args = engineAppArgs(dir.path());

  AppRun first = runQvbApp(args, dir.path(), fnd::readFile(source / "events-first.txt").value_or(""));
  EXPECT_EQ(first.status, 0) << first.both();
  EXPECT_GE(first.first("event end"), 0) << first.both();
  EXPECT_GE(first.first("view shown guide"), 0) << first.both();
  EXPECT_GE(first.first("view guide page=2 count=3"), 0) << first.both();
  EXPECT_GT(first.first("view shown guideEnter"), first.first("event swipe left")) << first.both();
  EXPECT_GT(first.first("view gone guide"), first.first("event tap guideEnter")) << first.both();
  EXPECT_GE(first.first("web loaded " + main), 0) << first.both();
  EXPECT_GE(first.first("advertisement cached image"), 0) << first.both();
  // A guide launch shows nothing else of the start-up pages.
  for (const char* name : {"launchImage", "advertisement", "skip", "privacy"})
    EXPECT_EQ(first.first(std::string("view shown ") + name), -1) << name << "\n" << first.both();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(advRequests, 1);
  }

  AppRun second = runQvbApp(args, dir.path(), fnd::readFile(source / "events.txt").value_or(""));
  EXPECT_EQ(second.status, 0) << second.both();
  EXPECT_GE(second.first("event end"), 0) << second.both();
  EXPECT_EQ(second.first("view shown guide"), -1) << second.both();
  EXPECT_GE(second.first("view shown launchImage"), 0) << second.both();
  EXPECT_GE(second.first("view shown advertisement"), 0) << second.both();
  EXPECT_GE(second.first("view shown skip"), 0) << second.both();
  const long skipped = second.first("event tap skip");
  EXPECT_GT(second.first("view gone advertisement"), skipped) << second.both();
  EXPECT_GT(second.first("view gone skip"), skipped) << second.both();
  const long imageGone = second.first("view gone launchImage");
  EXPECT_GT(imageGone, skipped) << second.both();
  // The statement follows the launch image.
  EXPECT_GT(second.first("view shown privacy"), imageGone) << second.both();
  EXPECT_GT(second.first("view gone privacy"), second.first("event tap 同意")) << second.both();
  // The first page loaded under the launch pages and is uncovered.
  EXPECT_GE(second.first("web loaded " + main), 0) << second.both();
  EXPECT_LT(second.first("web loaded " + main), skipped) << second.both();
}

}  // namespace
}  // namespace qvb::test
