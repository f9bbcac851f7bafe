// The web view contract on the headless web view: the driver plays the
// page's side with the simulate* calls, on virtual time.

#include <algorithm>

#include "web/HeadlessWebView.h"
#include "web/WebViewContract.h"

namespace qvb::test {

// Adapts the headless web view to the driver interface that the shared contract tests are written
// against. Views come from one factory built on the driver's virtual loop, and their pages come
// from the contractSite() table, so loading needs no real server. The simulate* wrappers act as
// the page or the user, while waitFor runs the loop until the effects have arrived.
class HeadlessDriver {
 public:
  // The engine's line step (one unit of a wheel), which the pull follows.
  static constexpr double kLineStep = 40;
  // Has no trailing slash, because the paths appended to it, and the site table's keys, begin with
  // one.
  static constexpr const char* kOrigin = "http://127.0.0.1:8000";

  void setUp() {}
  void tearDown() {}
  fnd::RunLoop& loop() { return loop_; }

  std::shared_ptr<web::WebView> make(const web::Configuration& configuration) {
    auto view = std::dynamic_pointer_cast<web::HeadlessWebView>(factory_.makeWebView(configuration));
    view->setFrame(ui::Rect(0, 0, 390, 844));
    view->setAutoLoad(true);
    view->setPageSource([](const std::string& url) -> std::optional<web::SimulatedLoadOptions> {
      // A prefix test: rfind with position 0 can match only at the start. refusedUrl() uses
      // another port, so it ends here with no page.
      if (url.rfind(kOrigin, 0) != 0) return std::nullopt;  // nothing listens elsewhere
      web::SimulatedLoadOptions options;
      std::string path = url.substr(std::string(kOrigin).size());
      // The query is dropped before the lookup, so "/a?x=1" finds "/a". Without a '?', find gives
      // npos and substr keeps the whole path.
      auto page = contractSite().find(path.substr(0, path.find('?')));
      if (page == contractSite().end()) {
        // An unknown path on the origin is still an answered load, with status 404, unlike the
        // nullopt for other origins.
        options.statusCode = 404;
        return options;
      }
      options.title = page->second.title;
      for (const auto& [name, value] : page->second.headers) options.responseHeaders.add(name, value);
      options.contentSize = page->second.contentSize;
      return options;
    });
    return view;
  }
  std::string url(const std::string& path) const { return kOrigin + path; }
  std::string refusedUrl() const { return "http://127.0.0.1:9/"; }

  bool waitFor(const std::function<bool()>& done, double seconds = 10) {
    // Posted work first; when there is none, virtual time moves on.
    for (double waited = 0; !done() && waited < seconds;)
      if (loop_.runUntilIdle() == 0) {
        // Only idle rounds count towards the limit, so the default 10 seconds allows about 100
        // steps of 0.1. The condition is tested again after each round.
        loop_.advance(0.1);
        waited += 0.1;
      }
    return done();
  }

  // The script must match the evaluated text exactly, character for character.
  void pageAnswers(web::WebView& view, const std::string& script, fnd::Value value) {
    headless(view).setScriptResult([script](const std::string& s) { return s == script; },
                                   web::ScriptResult{std::move(value), std::nullopt});
  }
  void pageThrows(web::WebView& view, const std::string& script) {
    headless(view).setScriptResult(
        [script](const std::string& s) { return s == script; },
        web::ScriptResult{nullptr, web::Error{std::string(web::errors::kWebViewDomain),
                                              web::errors::kJavaScriptExceptionOccurred, "Error: boom", ""}});
  }

  void post(web::WebView& view, Sender from, const std::string& handler, const fnd::Value& body) {
    if (from == Sender::MainFrame)
      headless(view).postMessage(handler, body);
    else
      headless(view).postMessage(handler, body, childFrame(view));
  }
  // The children_ entry stays, so a later post from the child under the same main frame id still
  // carries this frame's info.
  void removeChildFrame(web::WebView& view) { headless(view).simulateFrameGone(childFrame(view).frameId); }
  void moveWithinDocument(web::WebView& view, const std::string& path) {
    headless(view).simulateSameDocumentNavigation(url(path));
  }
  void retitle(web::WebView& view, const std::string& title) { headless(view).simulateTitle(title); }

  // Each panel opens from the previous one's completion, which fixes their order. The result is
  // [ok, text], as in [true, "abc"], with a null value when the prompt returns no text. The view
  // is captured by reference and must outlive the panels.
  void runPanels(web::WebView& view, const std::function<void(fnd::Value)>& got) {
    auto& page = headless(view);
    page.simulateAlert("hello", [&page, got] {
      page.simulateConfirm("sure?", [&page, got](bool ok) {
        page.simulatePrompt("name?", "def", [got, ok](std::optional<std::string> text) {
          got(fnd::Value::array({ok, text ? fnd::Value(*text) : fnd::Value()}));
        });
      });
    });
  }
  bool openWindow(web::WebView& view, const std::string& path) {
    web::NavigationAction action;
    action.request = web::Request(url(path));
    action.sourceFrame = headless(view).mainFrameInfo();
    return headless(view).simulateNewWindow(action) != nullptr;
  }

  web::WebViewFactory& factory() { return factory_; }
  // What the page gets for a subresource: the protocol's or the cache's
  // answer, else the site's.
  std::string fetch(web::WebView& view, const std::string& pathOrUrl) {
    std::string address = pathOrUrl.rfind('/', 0) == 0 ? url(pathOrUrl) : pathOrUrl;
    auto load = headless(view).simulateResourceRequest(address);
    // The lambda also stops on an error, so a failed load does not use up the whole timeout.
    waitFor([&] { return load->finished || load->error; });
    // Any source other than Network has already supplied the outcome; only a Network load goes on
    // to the site table.
    if (load->source != web::ResourceLoad::Source::Network) return load->error ? "error" : load->data;
    if (address.rfind(kOrigin, 0) != 0) return "error";
    auto page = contractSite().find(address.substr(std::string(kOrigin).size()));
    if (page == contractSite().end()) return "error";
    return "<title>" + page->second.title + "</title>" + page->second.body;
  }

  void pageScrollsTo(web::WebView& view, double y) {
    // Passes the current content size back, so only the vertical offset is meant to change.
    headless(view).simulatePageScroll({0, y}, view.scrollView().contentSize());
  }
  double pageOffset(web::WebView& view) { return headless(view).pageScrollOffset().y; }
  // Lines become points here: 3 lines scroll by 120.
  void userScrolls(web::WebView& view, double lines) { headless(view).simulateUserScroll(lines * kLineStep); }
  void userStopsScrolling(web::WebView& view) { headless(view).simulateUserScrollEnd(); }

 private:
  // A reference cast, so a view of another kind throws std::bad_cast instead of yielding null.
  static web::HeadlessWebView& headless(web::WebView& view) {
    return dynamic_cast<web::HeadlessWebView&>(view);
  }
  // The child frame of "/frames", one per document of the main frame.
  web::FrameInfo childFrame(web::WebView& view) {
    auto& page = headless(view);
    // operator[] inserts an empty FrameInfo for a new main frame id. The empty frameId marks it as
    // not yet created, and the reference lets the next line store the new frame for later calls.
    auto& frame = children_[page.mainFrameInfo().frameId];
    if (frame.frameId.empty()) frame = page.simulateFrame(url("/child"));
    return frame;
  }

  fnd::VirtualRunLoop loop_;
  // Must stay declared after loop_, since members are built in declaration order and this one is
  // constructed from the loop.
  web::HeadlessWebViewFactory factory_{loop_};
  std::map<std::string, web::FrameInfo> children_;
};

using Headless = ::testing::Types<HeadlessDriver>;
INSTANTIATE_TYPED_TEST_SUITE_P(Contract, WebViewContract, Headless);

}  // namespace qvb::test
