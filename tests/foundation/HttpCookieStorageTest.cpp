// The HTTP client's cookie store as the app's shared cookie storage: what a
// caller sets, replaces and deletes is what requests send, and the archive
// kept in user defaults gives back exactly the cookies it was made from.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/Plist.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;

namespace {

// The defaults match the test server's host and root path, so a cookie made from a name and a
// value alone is one that sentCookies() gets back. A test passes another domain or path to make a
// cookie that is stored but stays out of those requests. The expiry is left at HttpCookie's own
// default, which the tests below expect to count as session-only.
HttpCookie cookie(std::string name, std::string value, std::string domain = "127.0.0.1",
                  std::string path = "/") {
  HttpCookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = std::move(domain);
  c.path = std::move(path);
  return c;
}

// Keeps the order of the list and does not sort, so a comparison with the result checks the
// store's order too. Domain, path and flags are left out.
std::vector<std::string> names(const std::vector<HttpCookie>& cookies) {
  std::vector<std::string> out;
  for (const auto& c : cookies) out.push_back(c.name + "=" + c.value);
  return out;
}

class HttpCookieStorageTest : public ::testing::Test {
 protected:
  HttpCookieStorageTest() {
    // Echoes the request's Cookie header as the body, so the tests see what really went over the
    // connection and not what the store claims. Without the header the body is empty.
    server.server().Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    server.server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "fromServer=1; Path=/");
      res.set_content("ok", "text/plain");
    });
    server.start();
  }

  // The cookies a request to the server carries, sorted: the header's order
  // is libcurl's own.
  std::string sentCookies(const std::string& path = "/cookie") {
    std::optional<HttpResult> got;
    HttpRequest rq;
    rq.url = server.url(path);
    tc.ctx().httpClient().send(rq, [&](auto, const HttpResult& r) { got = r; });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 15));
    // A marker no cookie list can equal here, since a request that carries no cookies gives an
    // empty string.
    if (!got || !got->ok()) return "(failed)";
    std::vector<std::string> pairs;
    std::string header = got->response->body;
    // For "b=2; a=1" the first search finds 3 and yields "b=2", and the next part starts at 5.
    // There the search finds nothing, min() clamps the end to 8, "a=1" is taken, and at becomes
    // 10, which ends the loop.
    for (std::size_t at = 0; at < header.size();) {
      std::size_t end = std::min(header.find("; ", at), header.size());
      pairs.push_back(header.substr(at, end - at));
      at = end + 2;
    }
    std::sort(pairs.begin(), pairs.end());
    std::string out;
    for (const auto& p : pairs) out += (out.empty() ? "" : "; ") + p;
    return out;
  }

  HttpCookieStorage& storage() { return tc.ctx().httpClient().cookieStorage(); }

  // Declared before tc, so it is destroyed after it: the client is gone before the server it talks
  // to.
  test::LocalHttpServer server;
  test::TestContext tc;
};

TEST_F(HttpCookieStorageTest, SetReplaceAndDeleteAreWhatRequestsSendInTheOrderStored) {
  HttpCookie sid = cookie("sid", "one");
  sid.secure = false;
  sid.httpOnly = true;
  sid.expires = std::time(nullptr) + 3600;
  ASSERT_TRUE(storage().setCookie(sid));
  ASSERT_TRUE(storage().setCookie(cookie("other", "x", ".example.org")));
  ASSERT_TRUE(storage().setCookie(cookie("lang", "zh")));

  auto stored = storage().cookies();
  ASSERT_EQ(names(stored), (std::vector<std::string>{"sid=one", "other=x", "lang=zh"}));
  EXPECT_EQ(stored[0], sid);  // every field as set
  EXPECT_FALSE(stored[0].sessionOnly());
  EXPECT_TRUE(stored[2].sessionOnly());
  // sid was stored first but lang sorts first. The cookie for .example.org is listed by the store
  // yet not sent to 127.0.0.1.
  EXPECT_EQ(sentCookies(), "lang=zh; sid=one");

  // The same name, domain and path replaces in place; another path is
  // another cookie.
  ASSERT_TRUE(storage().setCookie(cookie("sid", "two")));
  // Stored beside the other sid, but /deep does not cover /cookie, so the request below still
  // carries "two" alone.
  ASSERT_TRUE(storage().setCookie(cookie("sid", "deep", "127.0.0.1", "/deep")));
  EXPECT_EQ(names(storage().cookies()),
            (std::vector<std::string>{"sid=two", "other=x", "lang=zh", "sid=deep"}));
  EXPECT_EQ(sentCookies(), "lang=zh; sid=two");

  // A server's cookie joins at the end.
  sentCookies("/set");
  EXPECT_EQ(names(storage().cookies()).back(), "fromServer=1");

  // The value passed is empty while the stored one is "two": deletion goes by name, domain and
  // path. The sid of /deep therefore survives, and the second call finds nothing and returns
  // false.
  EXPECT_TRUE(storage().deleteCookie(cookie("sid", "")));
  EXPECT_FALSE(storage().deleteCookie(cookie("sid", "")));
  // An expiry in the past deletes too.
  HttpCookie expired = cookie("fromServer", "1");
  expired.expires = std::time(nullptr) - 10;
  // True means the cookie was accepted, even though its effect is a removal.
  EXPECT_TRUE(storage().setCookie(expired));
  EXPECT_EQ(names(storage().cookies()), (std::vector<std::string>{"other=x", "lang=zh", "sid=deep"}));
  EXPECT_EQ(sentCookies(), "lang=zh");
}

TEST_F(HttpCookieStorageTest, CookiesThatWouldBreakTheStoreAreRefused) {
  // Each entry has one bad field: an empty name or domain, or a control character. The explicit
  // length 3 is needed for the zero byte, because a string built from the bare literal would end
  // after "a".
  const HttpCookie bad[] = {
      cookie("", "v"),          cookie("n", "v", ""),
      cookie("n", "a\tb"),      cookie("n\nSet", "v"),
      cookie("n", "v\r\nX: 1"), cookie("n", std::string("a\0b", 3)),
      cookie("n", "v", "a\tb"), cookie("n", "v", "127.0.0.1", "/a\nb"),
  };
  for (const auto& c : bad) EXPECT_FALSE(storage().setCookie(c)) << c.name << "=" << c.value;
  EXPECT_TRUE(storage().cookies().empty());
  EXPECT_EQ(sentCookies(), "");
}

TEST_F(HttpCookieStorageTest, AnyThreadMaySetWhileOthersList) {
  // The names c0_0 to c3_24 are all different, so no cookie replaces another and 4 threads of 25
  // must leave 100. A lost update would show as a smaller count.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        storage().setCookie(cookie("c" + std::to_string(t) + "_" + std::to_string(i), "v"));
        storage().cookies();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(storage().cookies().size(), 100u);
}

TEST(CookieArchive, GivesBackEveryCookieAsArchived) {
  HttpCookie a = cookie("sid", "');alert(1);//\\ \"q\" \u2028 中文");
  // Each flag set without the other: an archive that wrote one in place of
  // the other would swap them.
  a.secure = true;
  a.httpOnly = false;
  a.expires = 1893456000;
  // An empty value is legal, unlike an empty name or domain.
  HttpCookie b = cookie("lang", "", ".example.org", "/app");
  b.httpOnly = true;
  const std::vector<std::vector<HttpCookie>> cases = {{}, {a}, {a, b}};
  for (const auto& cookies : cases) {
    Bytes bytes = archiveCookies(cookies);
    // Even an empty list has to produce bytes, since an empty archive is refused on reading.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(unarchiveCookies(bytes), cookies);
  }
}

TEST(CookieArchive, RefusesAnythingItDidNotWrite) {
  // The baseline is accepted as it stands, so a refusal of a changed copy below comes from the one
  // field changed. Its expiry of 0 agrees with sessionOnly being true; turning that flag to false
  // alone makes the two contradict each other.
  Value good = Value::array({Value{{"name", "n"},
                                   {"value", "v"},
                                   {"domain", "d"},
                                   {"path", "/"},
                                   {"expires", 0},
                                   {"secure", false},
                                   {"httpOnly", false},
                                   {"sessionOnly", true}}});
  ASSERT_TRUE(unarchiveCookies(*plistToXml(good)));
  // Works on a copy, so changes do not add up from case to case. A null value removes the key
  // instead of storing a null.
  auto with = [&](const char* key, Value v) {
    Value changed = good;
    if (v.is_null())
      changed[0].erase(key);
    else
      changed[0][key] = std::move(v);
    return *plistToXml(changed);
  };
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a property list", "sid=1; Path=/"},
      {"JSON", R"([{"name":"n"}])"},
      {"a dictionary", *plistToXml(Value{{"name", "n"}})},
      {"an array of texts", *plistToXml(Value::array({"n=v"}))},
      {"no name", with("name", nullptr)},
      {"an empty name", with("name", "")},
      {"an empty domain", with("domain", "")},
      {"a number for a text", with("value", 5)},
      {"a text for a flag", with("secure", "YES")},
      {"a text for the expiry", with("expires", "0")},
      {"a negative expiry", with("expires", -5)},
      {"a session flag the expiry denies", with("sessionOnly", false)},
      {"a tab in the value", with("value", "a\tb")},
      {"a line break in the name", with("name", "a\nb")},
  };
  // Refusal is nullopt, not an empty list, which is the valid archive of no cookies.
  for (const auto& [what, bytes] : cases) EXPECT_EQ(unarchiveCookies(bytes), std::nullopt) << what;
}

}  // namespace
