// Measuring and clearing the caches on a sandbox fixture: what must survive
// (cookies, preferences, application support, the keychain stand-in) and a
// link whose target lies outside.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/AlertController.h"
#include "ui/Window.h"
#include "web/CacheManager.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

namespace fs = std::filesystem;
using fnd::Value;
using test::Page;
using test::writeText;

void writeBytes(const fs::path& path, std::size_t n) {
  fs::create_directories(path.parent_path());
  writeText(path, std::string(n, 'x'));
}

// A Library folder as the app leaves it, and a file outside it that a link
// inside points to.
struct Fixture {
  explicit Fixture(const fs::path& library, const fs::path& outside) {
    writeBytes(library / "Keychain" / "keychain.plist", 300);
    writeBytes(library / "Cookies" / "cookies.sqlite", 400);
    writeBytes(library / "Preferences" / "com.qvb.page.plist", 500);
    writeBytes(library / "Application Support" / "server.css", 600);
    writeBytes(library / "Caches" / "WebKit" / "blob.bin", 2048);
    writeBytes(library / "WebKit" / "data.bin", 1024);
    // Kept names count only as the first component.
    writeBytes(library / "Caches" / "Cookies" / "stale", 100);
    writeBytes(outside, 4096);
    fs::create_symlink(outside, library / "Caches" / "link");
  }
};

TEST(CacheManager, ClearingSparesTheKeptFoldersAndRemovesLinksWithoutFollowingThem) {
  Page page(Value::object());
  const fs::path library = page.ctx().sandbox().library();
  test::TempDir elsewhere;
  const fs::path outside = elsewhere / "precious.bin";
  Fixture fixture(library, outside);
  test::LogCapture logged(test::LogCapture::Log);

  EXPECT_TRUE(CacheManager::cleanCache());

  for (const char* kept : {"Keychain/keychain.plist", "Cookies/cookies.sqlite",
                           "Preferences/com.qvb.page.plist", "Application Support/server.css"})
    EXPECT_TRUE(fs::exists(library / kept)) << kept;
  EXPECT_FALSE(fs::exists(library / "Caches"));
  EXPECT_FALSE(fs::exists(library / "WebKit"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(library / "Caches" / "link")));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_GT(logged.count("不移除cookies"), 0);
  // Items that went with their folder were removed: no failure is told.
  EXPECT_EQ(logged.count("移除失败"), 0);
}

// "Caches" cannot be removed as a whole; what it holds then goes item by item,
// and a file that went with its folder is no failure.
TEST(CacheManager, OnlyAnItemLeftBehindIsLoggedAsAFailure) {
  Page page(Value::object());
  const fs::path library = page.ctx().sandbox().library();
  writeBytes(library / "Caches" / "folder" / "a.bin", 10);
  writeBytes(library / "Caches" / "folder" / "b.bin", 10);
  writeBytes(library / "WebKit" / "data.bin", 10);
  CacheManager::setRemoveItem([](const fs::path& path, std::error_code& error) {
    if (path.filename() == "Caches")
      error = std::make_error_code(std::errc::permission_denied);
    else
      fs::remove_all(path, error);
  });
  test::LogCapture logged(test::LogCapture::Log);

  EXPECT_FALSE(CacheManager::cleanPathFile(library));
  CacheManager::setRemoveItem(nullptr);

  EXPECT_EQ(logged.count("移除失败"), 1);
  EXPECT_EQ(logged.count("移除失败:" + (library / "Caches").string()), 1);
  EXPECT_FALSE(fs::exists(library / "Caches" / "folder"));
  EXPECT_FALSE(fs::exists(library / "WebKit"));
}

TEST(CacheManager, SizeCountsEverythingButTheKeptFoldersAndLinksAsThemselves) {
  Page page(Value::object());
  const fs::path library = page.ctx().sandbox().library();
  // Only kept folders: nothing to measure, nothing cleared.
  writeBytes(library / "Cookies" / "c", 1 << 20);
  writeBytes(library / "Preferences" / "p", 1 << 20);
  writeBytes(library / "Application Support" / "a", 1 << 20);
  writeBytes(library / "Keychain" / "k", 1 << 20);
  fs::remove_all(library / "Caches");
  EXPECT_EQ(CacheManager::folderSizeAtPath(library), 0);
  CacheManager::cleanPathFile(library);
  EXPECT_EQ(CacheManager::folderSizeAtPath(library), 0);
  EXPECT_TRUE(fs::exists(library / "Cookies" / "c"));

  test::TempDir elsewhere;
  writeBytes(elsewhere / "big", 1 << 20);
  fs::create_directories(library / "Caches");
  fs::create_symlink(elsewhere / "big", library / "Caches" / "link");
  writeBytes(library / "Caches" / "file", 1 << 20);
  std::int64_t expected = CacheManager::fileSizeAtPath(library / "Caches") +
                          CacheManager::fileSizeAtPath(library / "Caches" / "link") + (1 << 20);
  EXPECT_LT(CacheManager::fileSizeAtPath(library / "Caches" / "link"), 1 << 20);
  EXPECT_FLOAT_EQ(CacheManager::folderSizeAtPath(library), static_cast<float>(expected / 1048576.0));

  EXPECT_EQ(CacheManager::folderSizeAtPath(library / "missing"), 0);
  EXPECT_EQ(CacheManager::fileSizeAtPath(library / "missing"), 0);
  fs::remove_all(page.ctx().sandbox().tmp());
  EXPECT_FLOAT_EQ(CacheManager::sizeOfAllCache(), CacheManager::folderSizeAtPath(library));
}

// A unit is stepped only above 1024, so a whole mebibyte reads 1024.00 K.
TEST(CacheManager, SizeTextStepsUnitsAbove1024) {
  struct Case {
    Value bytes;
    const char* text;
  };
  for (const Case& c :
       {Case{0, "0.00 B"}, Case{"1024", "1024.00 B"}, Case{1536, "1.50 K"}, Case{1048576, "1024.00 K"},
        Case{1048577, "1.00 M"}, Case{"3.5", "3.50 B"}, Case{"abc", "0.00 B"},
        Case{1099511627776.0 * 1024 * 1024 * 1024 * 1024 * 1024, "1024.00 Y"},
        Case{1099511627776.0 * 1024 * 1024 * 1024 * 1024 * 1024 * 4, "4096.00 Y"}}) {
    SCOPED_TRACE(c.bytes.dump());
    EXPECT_EQ(CacheManager::transformedValue(c.bytes), c.text);
  }
}

TEST(ViewControllerCache, ClearingOffOnlyAlerts) {
  Page page(Value::object());
  auto vc = page.load();
  auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
  window->setRootViewController(vc);
  window->makeKeyAndVisible();
  writeBytes(page.ctx().sandbox().caches() / "x", 10);
  vc->cleanCache();
  page.loop().advance(1);
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "没有开启清除缓存功能");
  EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(fs::exists(page.ctx().sandbox().caches() / "x"));
}

}  // namespace
}  // namespace qvb
