// The web process's decision for a request about to be sent, and its reading
// of the routes message, without a web process.

#include <glib.h>
#include <gtest/gtest.h>

#include "web/LocalResourceList.h"
#include "web/ResourceRoutes.h"
#include "web/engine/EngineMessages.h"
#include "web/engine/extension/RequestRouting.h"

namespace qvb::test {
namespace {

using web::engine::RequestFacts;
using web::engine::routeRequest;

TEST(RequestRouting, ATakenSubresourceMovesAndEverythingElseStays) {
  web::ResourceRoutes routes;
  routes.routes = {{"http", "/img/*"}, {"myapp", "*"}};
  routes.cachedUrls = {"https://logo.example/logo.png"};
  const std::string page = "http://h/index.html";
  struct Case {
    const char* why;
    RequestFacts request;
    std::optional<std::string> moved;
  } cases[] = {
      {"listed", {"http://h/img/a.png?x=1", nullptr, page, {}}, "qvbr-http://h/img/a.png?x=1"},
      {"listed, method named", {"http://h/img/a.png", "GET", page, {}}, "qvbr-http://h/img/a.png"},
      {"scheme in any case", {"HTTP://h/img/a.png", nullptr, page, {}}, "qvbr-HTTP://h/img/a.png"},
      {"another scheme", {"myapp://x", nullptr, page, {}}, "qvbr-myapp://x"},
      {"cached, fragment aside",
       {"https://logo.example/logo.png#f", nullptr, page, {}},
       "qvbr-https://logo.example/logo.png#f"},
      {"unlisted", {"http://h/css/a.css", nullptr, page, {}}, std::nullopt},
      {"https not routed", {"https://h/img/a.png", nullptr, page, {}}, std::nullopt},
      {"a body's request", {"http://h/img/a.png", "POST", page, {}}, std::nullopt},
      {"the main frame", {"http://h/img/page.html", nullptr, "http://h/img/page.html", {}}, std::nullopt},
      {"the main frame redirected",
       {"http://h/img/next.html", nullptr, "http://h/img/page.html", "http://h/img/page.html"},
       std::nullopt},
      {"a subresource redirected",
       {"http://h/img/b.png", nullptr, page, "http://h/old.png"},
       "qvbr-http://h/img/b.png"},
      {"private, taken", {"qvbr-http://h/img/c.png", nullptr, page, {}}, std::nullopt},
      {"private, not taken: back", {"qvbr-http://h/css/b.css", nullptr, page, {}}, "http://h/css/b.css"},
      {"not an address", {"::", nullptr, page, {}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(routeRequest(routes, c.request), c.moved);
  }
  // No routes: nothing moves, but a private address still goes back.
  web::ResourceRoutes none;
  EXPECT_EQ(routeRequest(none, {"http://h/img/a.png", nullptr, page, {}}), std::nullopt);
  EXPECT_EQ(routeRequest(none, {"qvbr-http://h/img/a.png", nullptr, page, {}}), "http://h/img/a.png");
}

// One key of an address for all who look one up: the app's local resources
// (the address as the app's parser writes it), the headless web view's
// routes (alike) and the web process (as the engine sends it). A route
// whose pattern is the key takes the address in the web process.
TEST(RequestRouting, TheAppAndTheWebProcessKeyAnAddressAlike) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* key;
  } cases[] = {
      {"http://h.example/a/b.js?v=1&w=%41#top", "http", "/a/b.js?v=1&w=%41"},
      {"http://h.example/a%20b.css", "http", "/a%20b.css"},
      {"http://h.example/a?", "http", "/a"},
      {"http://h.example", "http", "/"},
      {"https://h.example/?q", "https", "/?q"},
      {"http://h.example:8080/p?q=#f?g", "http", "/p?q="},
      {"HTTP://H.example/A?B", "http", "/A?B"},
      {"myapp://x", "myapp", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(web::addressKey(c.text), c.key);
    EXPECT_EQ(LocalResourceList::addressKey(c.text), c.key);
    web::ResourceRoutes routes;
    routes.routes = {{c.scheme, c.key}};
    EXPECT_TRUE(routeRequest(routes, {c.text, nullptr, "http://page.example/", {}}));
    routes.routes = {{c.scheme, std::string(c.key) + "*x"}};
    EXPECT_FALSE(routeRequest(routes, {c.text, nullptr, "http://page.example/", {}}));
  }
}

TEST(RequestRouting, TheRoutesMessageReadsOnlyInItsOwnShape) {
  GVariant* good = g_variant_ref_sink(
      g_variant_new_parsed("([('HTTP', '/a/*'), ('https', '*')], ['https://l.example/x'])"));
  auto routes = web::engine::routesFromVariant(good);
  ASSERT_TRUE(routes);
  ASSERT_EQ(routes->routes.size(), 2u);
  EXPECT_EQ(routes->routes[0].scheme, "http");
  EXPECT_EQ(routes->routes[0].keyPattern, "/a/*");
  EXPECT_EQ(routes->cachedUrls, std::vector<std::string>{"https://l.example/x"});
  g_variant_unref(good);

  GVariant* bad = g_variant_ref_sink(g_variant_new_parsed("('http', '/a/*')"));
  EXPECT_FALSE(web::engine::routesFromVariant(bad));
  g_variant_unref(bad);
  EXPECT_FALSE(web::engine::routesFromVariant(nullptr));
}

}  // namespace
}  // namespace qvb::test
