// Local resource replacement on the headless web view: the replace list's
// glob keys serve bundle files to resource requests of any host, while
// everything else (unlisted addresses, forms, the protocol's own requests)
// stays with the engine; the wrapper's switches and "isReadResource".

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/HeadlessWebView.h"
#include "web/UrlLoading.h"
#include "web/WebViewFactory.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

namespace fs = std::filesystem;
using fnd::Value;
using test::Page;
using test::pageWebView;
using test::writeText;
using Source = web::ResourceLoad::Source;

// Keys are glob patterns for the address after the host, values are file names in LocalResource.
// The last value names a file that addResources does not write, for the case of a listed but
// absent file.
constexpr const char* kList = R"({
  "/static/img/*.png": "logo.png",
  "/app?.js": "app.js",
  "/local.html": "local.html",
  "/gone/*": "none.png"
})";

// Handed to Page as a callback that fills the bundle folder, so the list and its files are there
// before the app starts reading them.
void addResources(const fs::path& bundle) {
  fs::create_directories(bundle / "LocalResource");
  writeText(bundle / "LocalResource" / "replace.txt", kList);
  writeText(bundle / "LocalResource" / "logo.png", "PNG bytes");
  writeText(bundle / "LocalResource" / "app.js", "var app = 1;");
  writeText(bundle / "LocalResource" / "local.html", "<p>local</p>");
}

// A page of an app with local resources, the protocol registered as the
// launch does.
struct LocalPage {
  explicit LocalPage(Value config = Value{{"isReadResource", "1"}})
      : page(std::move(config), test::kPlain, addResources) {
    // Registered before the page is loaded, so that the wrapper's switch finds a protocol class
    // that can take requests.
    BaseOnRedirectRequestURLProtocol::registerClass(page.ctx().webViewFactory());
    vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/"); });
    web = pageWebView(*vc);
  }
  // The request as the page makes it, answered once the file has been read.
  std::shared_ptr<const web::SimulatedResourceLoad> request(const std::string& url,
                                                            const std::string& method = "GET",
                                                            const std::string& body = {}) {
    auto load = web->simulateResourceRequest(url, method, body);
    // A load left to the network is returned at once. One taken by the protocol is answered later
    // on the loop, so wait for either the finish or an error; waiting for the finish alone would
    // hang on a failed read.
    if (load->source == Source::Protocol)
      page.loop().waitUntil([&] { return load->finished || load->error.has_value(); });
    return load;
  }

  // Declared first so that it is destroyed last, after the controller and the web view that live
  // on its context.
  Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<web::HeadlessWebView> web;
};

TEST(LocalResources, GlobKeysServeTheirBundleFileForAnyHostAndTheRestStaysWithTheEngine) {
  LocalPage p;
  // A precondition for the whole table: with the schemes unregistered, all requests would go to
  // the network and half of the cases would pass for the wrong reason.
  ASSERT_TRUE(p.vc->myWebView()->isWKRegisterScheme());
  struct Case {
    std::string url, method;
    Source source;
    std::string data, mimeType;
  };
  const std::vector<Case> cases = {
      {"http://cdn.example.com/static/img/a/b/c.png", "GET", Source::Protocol, "PNG bytes", "image/png"},
      {"HTTPS://127.0.0.1:8443/static/img/x.png#top", "GET", Source::Protocol, "PNG bytes", "image/png"},
      // The key holds the query.
      {"http://127.0.0.1/static/img/x.png?v=2", "GET", Source::Network, "", ""},
      {"http://127.0.0.1/app1.js", "GET", Source::Protocol, "var app = 1;", "text/javascript"},
      // "?" is one character, and the whole key must match.
      {"http://127.0.0.1/app12.js", "GET", Source::Network, "", ""},
      {"http://127.0.0.1/static/img/x.png.map", "GET", Source::Network, "", ""},
      {"http://127.0.0.1/other/x.png", "GET", Source::Network, "", ""},
      // A listed file that is not in the bundle leaves the request alone.
      {"http://127.0.0.1/gone/x.png", "GET", Source::Network, "", ""},
      // A form keeps its body: never taken.
      {"http://127.0.0.1/static/img/x.png", "POST", Source::Network, "", ""},
      // Only the page's own schemes.
      {"myapp://127.0.0.1/static/img/x.png", "GET", Source::Network, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    auto load = p.request(c.url, c.method, c.method == "POST" ? "a=1" : "");
    EXPECT_EQ(load->source, c.source);
    // The remaining checks concern the protocol's answer, which a network load does not have.
    if (c.source != Source::Protocol) continue;
    EXPECT_EQ(load->protocolClass, BaseOnRedirectRequestURLProtocol::kName);
    EXPECT_TRUE(load->finished);
    EXPECT_EQ(load->data, c.data);
    ASSERT_TRUE(load->response.has_value());
    EXPECT_EQ(load->response->mimeType, c.mimeType);
    // The client hears the response before the data and the finish last, with the whole file in a
    // single data call.
    EXPECT_EQ(load->calls, (std::vector<std::string>{"response", "data", "finish"}));
  }
}

// The request matches a listed key, so without the mark the protocol would accept its own
// follow-up request again and again.
TEST(LocalResources, TheProtocolsOwnMarkedRequestIsNeverTakenAgain) {
  LocalPage p;
  web::Request request("http://127.0.0.1/static/img/x.png");
  EXPECT_TRUE(BaseOnRedirectRequestURLProtocol::canInitWithRequest(request));
  // The mark is a property stored under the protocol's own name; the address stays the same, so
  // the changed answer below comes from the mark alone.
  request.setProperty(BaseOnRedirectRequestURLProtocol::kName, "YES");
  EXPECT_FALSE(BaseOnRedirectRequestURLProtocol::canInitWithRequest(request));
}

// The result is the index of the first key that matches, or -1 for none, so the order of the keys
// decides between overlapping patterns.
TEST(LocalResources, TheFirstMatchingKeyWinsAndAPatternMustMatchTheWholeKey) {
  // "/a/b.png" matches keys 0, 1 and 3 and gets 0, even though key 1 is the exact text. "/x.js"
  // gets 2. "/xy.js" has one character too many for "?" and falls through to "*" at 3.
  const std::vector<std::string> keys = {"/a/*", "/a/b.png", "/?.js", "*"};
  EXPECT_EQ(BaseOnRedirectRequestURLProtocol::isContainsWithURL("/a/b.png", keys), 0);
  EXPECT_EQ(BaseOnRedirectRequestURLProtocol::isContainsWithURL("/x.js", keys), 2);
  EXPECT_EQ(BaseOnRedirectRequestURLProtocol::isContainsWithURL("/xy.js", keys), 3);
  EXPECT_EQ(BaseOnRedirectRequestURLProtocol::isContainsWithURL("/xy.js", {"/?.js"}), -1);
  EXPECT_EQ(BaseOnRedirectRequestURLProtocol::isContainsWithURL("", {}), -1);
}

// A client that records what the protocol reports.
struct RecordingClient : web::UrlProtocolClient {
  // The order of the reports; an empty list means that the protocol has told the client nothing.
  std::vector<std::string> calls;
  std::optional<web::Error> error;
  void didReceiveResponse(web::UrlProtocol&, const web::Response&, web::UrlCacheStoragePolicy) override {
    calls.push_back("response");
  }
  void didLoadData(web::UrlProtocol&, const std::string&) override { calls.push_back("data"); }
  void didFinishLoading(web::UrlProtocol&) override { calls.push_back("finish"); }
  void didFailWithError(web::UrlProtocol&, const web::Error& e) override {
    calls.push_back("fail");
    error = e;
  }
};

TEST(LocalResources, AFileThatCannotBeReadFailsTheLoadAndAStoppedLoadReportsNothing) {
  LocalPage p;
  auto client = std::make_shared<RecordingClient>();
  // Created directly with a file address, which bypasses the replace list and tests the reading of
  // the file alone.
  BaseOnRedirectRequestURLProtocol missing(web::Request("file:///nonexistent/qvb/logo.png"), client);
  missing.startLoading();
  p.page.loop().waitUntil([&] { return !client->calls.empty(); });
  EXPECT_EQ(client->calls, std::vector<std::string>{"fail"});

  auto quiet = std::make_shared<RecordingClient>();
  auto file = p.page.ctx().bundle().pathForResource("LocalResource/logo.png", "");
  ASSERT_TRUE(file);
  {
    // The file exists, so silence can only come from the stop. The protocol object is also
    // destroyed at the end of this block, and a read still under way must cope with that.
    BaseOnRedirectRequestURLProtocol stopped(web::Request("file://" + file->string()), quiet);
    stopped.startLoading();
    stopped.stopLoading();
  }
  p.page.ctx().globalQueue().async([] {});
  // Moves the loop on after the stop, giving a late report the chance to arrive before the list is
  // checked.
  p.page.loop().advance(1);
  EXPECT_TRUE(quiet->calls.empty());
}

// The bundle holds the same list in both rounds, so the setting alone makes the difference.
TEST(LocalResources, WrapperSwitchesRegisterThePagesSchemesOnlyWhenReadResourceIsOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    LocalPage p(on ? Value{{"isReadResource", "1"}} : Value::object());
    HVKWebView& wrapper = *p.vc->myWebView();
    web::UrlLoading& loading = p.page.ctx().webViewFactory().urlLoading();
    EXPECT_EQ(loading.isSchemeRegistered("http"), on);
    EXPECT_EQ(HVKWebView::readFile().has_value(), on);

    wrapper.openAndCloseWKRegisterSchemeWithSwitch(false);
    EXPECT_FALSE(loading.isSchemeRegistered("https"));
    EXPECT_FALSE(wrapper.isWKRegisterScheme());
    // Off, requests go to the network unchanged.
    EXPECT_EQ(p.request("http://127.0.0.1/static/img/x.png")->source, Source::Network);
    // Switching on again has an effect only when "isReadResource" is on, which is why the expected
    // values are the loop variable and not simply true.
    wrapper.openAndCloseWKRegisterSchemeWithSwitch(true);
    EXPECT_EQ(loading.isSchemeRegistered("https"), on);
    EXPECT_EQ(wrapper.isWKRegisterScheme(), on);
    EXPECT_EQ(p.request("http://127.0.0.1/static/img/x.png")->source,
              on ? Source::Protocol : Source::Network);
  }
}

// The texts are an empty file, plain words, an array, a bare string and an object that breaks off.
// None of them parses to a JSON object, so both readers return no value and there are no routes.
TEST(LocalResources, ReplaceListNotAnObjectCountsAsMissing) {
  for (const char* text : {"", "not json", "[\"/a\", \"b\"]", "\"/a\"", "{\"/a\": "}) {
    SCOPED_TRACE(text);
    Page page(Value{{"isReadResource", "1"}}, test::kPlain, [&](const fs::path& bundle) {
      fs::create_directories(bundle / "LocalResource");
      writeText(bundle / "LocalResource" / "replace.txt", text);
    });
    EXPECT_FALSE(HVKWebView::readFile().has_value());
    EXPECT_FALSE(BaseOnRedirectRequestURLProtocol::readFile().has_value());
    EXPECT_TRUE(BaseOnRedirectRequestURLProtocol::routes().empty());
  }
}

TEST(LocalResources, RoutesAreTheKeysWithAFileForBothSchemes) {
  LocalPage p;
  std::vector<std::string> routes;
  for (const auto& r : BaseOnRedirectRequestURLProtocol::routes())
    routes.push_back(r.scheme + " " + r.keyPattern);
  // Sorted because the order of the routes is not part of what is being checked.
  std::sort(routes.begin(), routes.end());
  EXPECT_EQ(routes,
            (std::vector<std::string>{"http /app?.js", "http /local.html", "http /static/img/*.png",
                                      "https /app?.js", "https /local.html", "https /static/img/*.png"}));
}

}  // namespace
}  // namespace qvb
