#include <gtest/gtest.h>

#include "web/SecurityOrigin.h"

namespace qvb::web {
namespace {

TEST(SecurityOrigin, IsTakenFromAnAddress) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://Shop.Example.com/a/b?x#y", "https://shop.example.com"},
      {"https://shop.example.com:443/", "https://shop.example.com"},
      {"http://shop.example.com:80", "http://shop.example.com"},
      {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080"},
      {"http://user:pw@host.example:81/", "http://host.example:81"},
      {"http://[::1]:9000/x", "http://[::1]:9000"},
      {"about:blank", "null"},
      {"data:text/html,hi", "null"},
      {"javascript:alert(1)", "null"},
      {"http://", "null"},
      {"http://host:99999/", "null"},
      {"http://host:8a/", "null"},
      {"not a url", "null"},
      {"", "null"},
  };
  for (auto& c : cases) EXPECT_EQ(SecurityOrigin::ofUrl(c.url).toString(), c.origin) << c.url;
}

TEST(SecurityOrigin, ParsesOnlySerialisedOrigins) {
  EXPECT_EQ(SecurityOrigin::parse("http://127.0.0.1:8080"), (SecurityOrigin{"http", "127.0.0.1", 8080}));
  EXPECT_EQ(SecurityOrigin::parse("HTTPS://A.Example"), (SecurityOrigin{"https", "a.example", 0}));
  EXPECT_TRUE(SecurityOrigin::parse("null").isOpaque());
  EXPECT_TRUE(SecurityOrigin::parse("http://a.example/path").isOpaque());
  EXPECT_TRUE(SecurityOrigin::parse("http://u@a.example").isOpaque());
}

TEST(SecurityOrigin, EqualOnlyWhenSchemeHostAndPortAgree) {
  auto a = SecurityOrigin::ofUrl("https://a.example/x");
  EXPECT_EQ(a, SecurityOrigin::ofUrl("https://a.example:443/y"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("http://a.example/"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("https://a.example:8443/"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("https://b.a.example/"));
  // An opaque origin equals nothing, not even another opaque one.
  EXPECT_NE(SecurityOrigin{}, SecurityOrigin{});
  EXPECT_NE(SecurityOrigin::parse("null"), SecurityOrigin::ofUrl("about:blank"));
}

}  // namespace
}  // namespace qvb::web
