// The URL loading of a factory on the headless web view: which requests the
// classes see, which class loads one, and what the page gets.

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "web/HeadlessWebView.h"
#include "web/ResourceRoutes.h"
#include "web/TestUrlProtocol.h"

namespace qvb::test {
namespace {

TEST(LikeMatches, StarIsAnyRunAndQuestionMarkOneCharacterOverTheWholeKey) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"/img/*.png", "/img/a.png", true},
      {"/img/*.png", "/img/a/b.png?x=1.png", true},
      {"/img/*.png", "/img/a.png?x=1", false},  // the whole key must match
      {"/img/*.png", "/other/img/a.png", false},
      {"/a?.js", "/ab.js", true},
      {"/a?.js", "/a.js", false},
      {"*", "", true},
      {"", "", true},
      {"", "/", false},
      {"/index.html", "/index.html", true},
      {"/index.html", "/INDEX.html", false},  // as the phone compares: case counts
      {"*a*a*a*a*a*b", std::string(200, 'a').c_str(), false},
      {"**/x", "/a/b/x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(web::likeMatches(c.pattern, c.text), c.matches);
  }
}

class UrlLoadingTest : public ::testing::Test {
 protected:
  std::shared_ptr<TestProtocolState> add(const std::string& name, std::vector<web::ResourceRoute> routes) {
    auto state = std::make_shared<TestProtocolState>();
    state->routes = std::move(routes);
    state->body = name;
    factory_.urlProtocols().registerClass(TestProtocol::makeClass(name, state, loop_));
    return state;
  }
  std::shared_ptr<web::HeadlessWebView> page() {
    return std::dynamic_pointer_cast<web::HeadlessWebView>(factory_.makeWebView({}));
  }

  fnd::VirtualRunLoop loop_;
  web::HeadlessWebViewFactory factory_{loop_};
};

TEST_F(UrlLoadingTest, RoutesHoldOnlyRegisteredSchemesAndTheCachesAddresses) {
  add("A", {{"HTTP", "/a/*"}, {"myapp", "*"}, {"ftp", "*"}});
  factory_.registerSchemeForCustomProtocol("http");
  factory_.registerSchemeForCustomProtocol("MyApp");
  factory_.urlCache().storeCachedResponse("https://Logo.Example/x.png#f", {"image/png", 3, "", "png"});
  auto routes = factory_.urlLoading().routes();
  ASSERT_EQ(routes.routes.size(), 2u);
  EXPECT_EQ(routes.routes[0].scheme, "http");
  EXPECT_EQ(routes.routes[1].scheme, "myapp");
  EXPECT_EQ(routes.cachedUrls, std::vector<std::string>{"https://logo.example/x.png"});

  auto& loading = factory_.urlLoading();
  EXPECT_TRUE(loading.takes(web::Request("http://h/a/b?c")));
  EXPECT_FALSE(loading.takes(web::Request("http://h/b")));
  EXPECT_TRUE(loading.takes(web::Request("https://logo.example/x.png")));
  web::Request post("http://h/a/b");
  post.method = "POST";
  EXPECT_FALSE(loading.takes(post));  // never a body's request
}

TEST_F(UrlLoadingTest, TheClassRegisteredLastIsAskedFirstAndADecliningOneIsPassedOver) {
  auto a = add("A", {{"http", "*"}});
  auto b = add("B", {{"http", "*"}});
  factory_.registerSchemeForCustomProtocol("http");
  auto view = page();
  auto load = view->simulateResourceRequest("http://h/x");
  loop_.runUntilIdle();
  EXPECT_EQ(load->protocolClass, "B");
  EXPECT_EQ(load->data, "B");

  b->declines = [](const web::Request&) { return true; };
  load = view->simulateResourceRequest("http://h/x");
  loop_.runUntilIdle();
  EXPECT_EQ(load->protocolClass, "A");
  EXPECT_EQ(b->asked.size(), 2u);

  // Registered again: first again, with its new form.
  auto a2 = add("A", {{"http", "*"}});
  EXPECT_EQ(factory_.urlProtocols().classes().size(), 2u);
  load = view->simulateResourceRequest("http://h/x");
  loop_.runUntilIdle();
  EXPECT_EQ(a2->started.size(), 1u);
  EXPECT_EQ(a->asked.size(), 1u);
}

TEST_F(UrlLoadingTest, APageSeesTheProtocolsCallsInOrderThenTheCacheThenTheNetwork) {
  auto a = add("A", {{"http", "/p/*"}});
  a->body = "abcdef";
  a->mimeType = "text/css";
  factory_.registerSchemeForCustomProtocol("http");
  factory_.urlCache().storeCachedResponse("http://h/p/cached", {"text/plain", 6, "", "cached"});
  a->declines = [](const web::Request& r) { return r.url == "http://h/p/cached"; };
  auto view = page();

  auto served = view->simulateResourceRequest("http://h/p/x");
  EXPECT_EQ(served->source, web::ResourceLoad::Source::Protocol);
  EXPECT_TRUE(served->calls.empty());  // the protocol answers later
  loop_.runUntilIdle();
  EXPECT_EQ(served->calls, (std::vector<std::string>{"response", "data", "data", "finish"}));
  EXPECT_EQ(served->data, "abcdef");
  EXPECT_EQ(served->response->mimeType, "text/css");

  auto cached = view->simulateResourceRequest("http://h/p/cached");
  EXPECT_EQ(cached->source, web::ResourceLoad::Source::Cache);
  EXPECT_EQ(cached->data, "cached");

  EXPECT_EQ(view->simulateResourceRequest("http://h/other")->source, web::ResourceLoad::Source::Network);
  EXPECT_EQ(view->simulateResourceRequest("http://h/p/x", "POST", "a=1")->source,
            web::ResourceLoad::Source::Network);

  a->failure = web::Error::withCode(web::errors::kFileDoesNotExist, "unreadable");
  auto failed = view->simulateResourceRequest("http://h/p/x");
  loop_.runUntilIdle();
  EXPECT_EQ(failed->calls, std::vector<std::string>{"fail"});
  EXPECT_EQ(failed->error->code, web::errors::kFileDoesNotExist);
}

TEST_F(UrlLoadingTest, ChangesOfSchemesClassesRoutesAndCacheAreHeardOncePerChange) {
  int heard = 0;
  int id = factory_.urlLoading().addChangeListener([&] { ++heard; });
  auto a = add("A", {{"http", "*"}});
  factory_.registerSchemeForCustomProtocol("http");
  factory_.registerSchemeForCustomProtocol("HTTP");  // already registered: no news
  factory_.urlProtocols().routesDidChange();
  factory_.urlCache().storeCachedResponse("http://h/x", {});
  factory_.urlCache().removeCachedResponseForUrl("http://h/y");  // not held: no news
  factory_.urlProtocols().unregisterClass("A");
  factory_.unregisterSchemeForCustomProtocol("http");
  EXPECT_EQ(heard, 6);
  factory_.urlLoading().removeChangeListener(id);
}

TEST_F(UrlLoadingTest, AProtocolStoppedOrGoneReportsNothingToAPageThatWent) {
  auto a = add("A", {{"http", "*"}});
  factory_.registerSchemeForCustomProtocol("http");
  auto view = page();
  auto load = view->simulateResourceRequest("http://h/x");
  view.reset();  // the page goes before the protocol answers
  EXPECT_EQ(a->stopped, 1);
  loop_.runUntilIdle();
  EXPECT_TRUE(load->calls.empty());
}

TEST(WebRequest, APropertyMarksARequestForTheProtocols) {
  web::Request r("http://h/x");
  EXPECT_FALSE(r.propertyForKey("BaseOnRedirectRequestURLProtocol"));
  r.setProperty("BaseOnRedirectRequestURLProtocol", "YES");
  EXPECT_EQ(r.propertyForKey("BaseOnRedirectRequestURLProtocol"), "YES");
  web::Request copy = r;
  copy.removeProperty("BaseOnRedirectRequestURLProtocol");
  EXPECT_FALSE(copy.propertyForKey("BaseOnRedirectRequestURLProtocol"));
  EXPECT_TRUE(r.propertyForKey("BaseOnRedirectRequestURLProtocol"));
}

}  // namespace
}  // namespace qvb::test
