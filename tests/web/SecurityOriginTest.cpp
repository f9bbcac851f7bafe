#include <gtest/gtest.h>

#include "web/SecurityOrigin.h"

namespace qvb::web {
namespace {

TEST(SecurityOrigin, IsTakenFromAnAddress) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://shop.example.com/a/b?x#y", "https://shop.example.com"},
      // Upper case: scheme and host fold, so the engine's lower-case form matches.
      {"HTTPS://Shop.Example.COM/a", "https://shop.example.com"},
      // Default ports fold away; any other port, or a default one of the
      // other scheme, stays.
      {"https://shop.example.com:443/", "https://shop.example.com"},
      {"http://shop.example.com:80", "http://shop.example.com"},
      {"http://shop.example.com:0080/", "http://shop.example.com"},
      {"ws://a.example:80/", "ws://a.example"},
      {"wss://a.example:443/", "wss://a.example"},
      {"http://shop.example.com:443/", "http://shop.example.com:443"},
      {"https://shop.example.com:80/", "https://shop.example.com:80"},
      {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080"},
      // User-info never names the host: the host is after the last "@".
      {"http://user:pw@host.example:81/", "http://host.example:81"},
      {"https://shop.example.com@evil.example/", "https://evil.example"},
      {"https://shop.example.com:443@evil.example/", "https://evil.example"},
      // A second "@" is refused rather than guessed at.
      {"https://a@b@evil.example/", "null"},
      // An engine reads "\" as "/" and would see another host: refused.
      {"https://evil.example\\@shop.example.com/", "null"},
      // IPv6 literals keep their brackets and lose a default port.
      {"http://[::1]:9000/x", "http://[::1]:9000"},
      {"http://[::1]:80/x", "http://[::1]"},
      {"https://[2001:DB8::1]/", "https://[2001:db8::1]"},
      {"http://[::1/", "null"},
      // A trailing dot is part of the host: another origin than without it.
      {"https://shop.example.com./", "https://shop.example.com."},
      {"https://shop.example.com.:443/", "https://shop.example.com."},
      {"file:///var/app/index.html", "file://"},
      {"about:blank", "null"},
      {"data:text/html,hi", "null"},
      {"javascript:alert(1)", "null"},
      {"myapp://host/x", "null"},
      {"http://", "null"},
      {"http://host:99999/", "null"},
      {"http://host:8a/", "null"},
      {"not a url", "null"},
      {"", "null"},
  };
  for (auto& c : cases) EXPECT_EQ(SecurityOrigin::ofUrl(c.url).toString(), c.origin) << c.url;
}

TEST(SecurityOrigin, ParsesOnlySerialisedOrigins) {
  struct Case {
    const char* text;
    SecurityOrigin origin;  // opaque: refused
  } cases[] = {
      {"http://127.0.0.1:8080", {"http", "127.0.0.1", 8080}},
      {"HTTPS://A.Example", {"https", "a.example", 0}},
      {"https://a.example:443", {"https", "a.example", 0}},
      {"http://[::1]:9000", {"http", "[::1]", 9000}},
      {"https://a.example.", {"https", "a.example.", 0}},
      {"myapp://local", {"myapp", "local", 0}},
      {"file://", {"file", "", 0}},
      {"null", {}},
      {"http://a.example/path", {}},
      {"http://a.example/", {}},
      {"http://a.example?q", {}},
      {"http://u@a.example", {}},
      {"http://:pw@a.example", {}},
      {"http://ex%61mple.com", {}},
      {"http://a.example:", {}},
      {"http://", {}},
      {"", {}},
  };
  for (auto& c : cases) {
    SecurityOrigin origin = SecurityOrigin::parse(c.text);
    EXPECT_EQ(origin.toString(), c.origin.toString()) << c.text;
    if (!c.origin.isOpaque()) {
      EXPECT_EQ(origin, c.origin) << c.text;
    }
  }
}

TEST(SecurityOrigin, EqualOnlyWhenSchemeHostAndPortAgree) {
  auto a = SecurityOrigin::ofUrl("https://a.example/x");
  EXPECT_EQ(a, SecurityOrigin::ofUrl("https://a.example:443/y"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("http://a.example/"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("https://a.example:8443/"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("https://b.a.example/"));
  EXPECT_NE(a, SecurityOrigin::ofUrl("https://a.example./"));
  // What the engine reports for a frame meets what a committed address gives.
  EXPECT_EQ(SecurityOrigin::parse("https://a.example"),
            SecurityOrigin::ofUrl("HTTPS://user@A.EXAMPLE:443/x"));
  EXPECT_EQ(SecurityOrigin::parse("http://[::1]:8080"), SecurityOrigin::ofUrl("http://[0:0::1]:8080/"));
  // An opaque origin equals nothing, not even another opaque one.
  EXPECT_NE(SecurityOrigin{}, SecurityOrigin{});
  EXPECT_NE(SecurityOrigin::parse("null"), SecurityOrigin::ofUrl("about:blank"));
}

}  // namespace
}  // namespace qvb::web
