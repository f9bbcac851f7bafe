// The platform's style sheet and script: downloaded over https from a local
// server, one download at a time, renamed into place when whole, served
// exactly as decoded.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "support/LocalHttpServer.h"
#include "web/GetCSSManager.h"
#include "web_pages/WebPagesFixture.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Pairs the app's context with a local https server that answers with the style sheet in base64,
// or with status 500 while fail is set. The tests announce an address under "cssDic", call getCSS
// and then run the loop until the download has been logged.
struct Css {
  Css() : server(LocalHttpServer::Tls::Trusted) {
    server.server().Post("/style.css", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      if (fail) {
        res.status = 500;
        return;
      }
      res.set_content(fnd::base64Encode(body), "text/plain");
    });
    server.start();
  }
  GetCSSManager& manager() { return GetCSSManager::shareManager(); }
  void announce(const Value& dic) { f.ctx().userDefaults().setObject("cssDic", dic); }
  // Call this after announce, since the stored entry is dereferenced without a check.
  std::string cssurl() {
    return fnd::textOrEmpty(&f.ctx().userDefaults().objectForKey("cssDic")->at("cssurl"));
  }
  std::filesystem::path file() { return manager().folder() / "style.css"; }
  // Both download messages, success and failure, contain "下载", so this ends on either outcome. It
  // cannot wait for a second download in one test, because the first one's line already satisfies
  // it.
  bool settled() {
    return f.loop().waitUntil([this] { return requests > 0 && f.logLinesWith("下载") > 0; }, 10);
  }

  WebPagesFixture f;
  LocalHttpServer server;
  // The server's handler runs on another thread than the test, which is why these two are atomic.
  std::atomic<int> requests{0};
  std::atomic<bool> fail{false};
  // Line break, tab, quotes and backslash would reveal any escaping or trimming on the way to the
  // caller.
  std::string body = "div p { color: red; }\n\tp > a:after { content: '\\201C'; }";
};

TEST(GetCSSManager, AnAnnouncedStyleSheetIsFetchedOnceOverHttpsAndServedExactlyAsDecoded) {
  Css c;
  c.announce(Value{{"cssno", "2"}, {"cssurl", c.server.url("/style.css")}, {"cssopen", "1"}});
  EXPECT_EQ(c.manager().getCSS(), std::nullopt);
  EXPECT_EQ(c.manager().getCSS(), std::nullopt);  // one download at a time
  ASSERT_TRUE(c.settled());
  EXPECT_EQ(c.requests, 1);
  // Success empties the stored address, and with nothing left to fetch getCSS returns the file's
  // decoded text.
  EXPECT_EQ(c.cssurl(), "");
  EXPECT_EQ(c.file().parent_path().filename(), "Application Support");
  EXPECT_EQ(c.manager().getCSS(), c.body);
}

TEST(GetCSSManager, AFailedDownloadKeepsTheOldFileAndTheAddressForTheNextTry) {
  Css c;
  ASSERT_TRUE(fnd::writeFileAtomic(c.file(), fnd::base64Encode("p{}")));
  c.fail = true;
  c.announce(Value{{"cssno", "2"}, {"cssurl", c.server.url("/style.css")}});
  // The old file is there, but while an address is pending getCSS returns nothing and starts the
  // download.
  EXPECT_EQ(c.manager().getCSS(), std::nullopt);
  ASSERT_TRUE(c.settled());
  EXPECT_EQ(c.f.logLinesWith("下载失败"), 1);
  EXPECT_EQ(c.cssurl(), c.server.url("/style.css"));
  EXPECT_EQ(fnd::readFile(c.file()), fnd::base64Encode("p{}"));
  c.fail = false;
  // Asking again is what triggers the retry. The wait below looks for the success line, as
  // settled() would return at once on the earlier failure.
  EXPECT_EQ(c.manager().getCSS(), std::nullopt);
  ASSERT_TRUE(c.f.loop().waitUntil([&c] { return c.f.logLinesWith("下载成功") == 1; }, 10));
  EXPECT_EQ(c.requests, 2);
  EXPECT_EQ(c.manager().getCSS(), c.body);
}

TEST(GetCSSManager, OnlyHttpsOrALoopbackHostIsTrusted) {
  EXPECT_TRUE(GetCSSManager::isTrustedAddress("https://cdn.example/a.js"));
  EXPECT_TRUE(GetCSSManager::isTrustedAddress("http://127.0.0.1:8080/a.js"));
  EXPECT_FALSE(GetCSSManager::isTrustedAddress("http://cdn.example/a.js"));
  // The whole host has to match: this one merely begins with the loopback address.
  EXPECT_FALSE(GetCSSManager::isTrustedAddress("http://127.0.0.1.cdn.example/a.js"));
  EXPECT_FALSE(GetCSSManager::isTrustedAddress("ftp://cdn.example/a.js"));
  EXPECT_FALSE(GetCSSManager::isTrustedAddress("not an address"));

  WebPagesFixture f;
  f.ctx().userDefaults().setObject("cssDic", Value{{"jsno", "1"}, {"jsurl", "http://cdn.example/a.js"}});
  EXPECT_EQ(GetCSSManager::shareManager().getJS(), std::nullopt);
  EXPECT_EQ(f.logLinesWith("is not https; not downloaded: http://cdn.example/a.js"), 1);
}

TEST(GetCSSManager, NoVersionNoStyleSheetAndTextsAreDecodedAsUtf8) {
  WebPagesFixture f;
  auto& manager = GetCSSManager::shareManager();
  ASSERT_TRUE(fnd::writeFileAtomic(manager.folder() / "style.css", fnd::base64Encode("p{}")));
  f.ctx().userDefaults().setObject("cssDic", Value{{"cssurl", ""}});
  // The file exists, but without cssno it is not served. Adding the number alone, with the address
  // still empty, makes it available.
  EXPECT_EQ(manager.getCSS(), std::nullopt);
  f.ctx().userDefaults().setObject("cssDic", Value{{"cssno", "1"}, {"cssurl", ""}});
  EXPECT_EQ(manager.getCSS(), "p{}");

  EXPECT_EQ(GetCSSManager::dencode(""), std::nullopt);
  // Characters outside the base64 alphabet are skipped, which leaves "cCB7fQ==": "cCB7" gives "p
  // {" and "fQ==" gives "}".
  EXPECT_EQ(GetCSSManager::dencode("cCB7\n fQ==*"), "p {}");
  // These two bytes are valid base64 content but not valid UTF-8, so the result is no text at all.
  EXPECT_EQ(GetCSSManager::dencode(fnd::base64Encode("\xff\xfe")), std::nullopt);
}

}  // namespace
}  // namespace qvb::test
