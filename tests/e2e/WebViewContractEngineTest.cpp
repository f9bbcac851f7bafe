// The web view contract on the real engine: the driver serves the contract's
// site from a local server and makes the page act through real scripts and
// real input events.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/EngineFixture.h"
#include "web/WebViewContract.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {

// Adapts the real engine to the operations that the shared WebViewContract tests call. setUp()
// starts the engine and a local server with the contract's pages; tearDown() undoes both. Page
// actions are mostly scripts sent through run(), which turns the asynchronous result into a return
// value by running the loop, while clicks and scrolling go in as engine input events. Methods that
// use the factory or the site need a setUp() that succeeded.
class EngineDriver {
 public:
  void setUp() {
    startEngine(loop_, factory_);
    // Without a factory the engine did not start, so no site is set up either.
    if (!factory_) return;
    site_ = std::make_unique<Site>();
    for (const auto& [path, page] : contractSite()) {
      // The page is copied into the handler, which answers requests long after this loop variable
      // is gone.
      site_->server().Get(path, [page = page](const httplib::Request&, httplib::Response& res) {
        for (const auto& [name, value] : page.headers) res.set_header(name, value);
        res.set_content("<title>" + page.title + "</title>" + page.body, "text/html; charset=utf-8");
      });
    }
  }
  void tearDown() {
    // The engine stops first, so no page is still loading from the site when its server goes away.
    stopEngine(loop_, factory_);
    site_.reset();
  }
  fnd::RunLoop& loop() { return *loop_; }

  std::shared_ptr<web::WebView> make(const web::Configuration& configuration) {
    return factory_->makeWebView(configuration);
  }
  std::string url(const std::string& path) const { return site_->url(path); }
  // Nothing listens there.
  std::string refusedUrl() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0: the system picks a free one.
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // getsockname() reads the buffer size from len, then fills in the port that the system chose.
    // The socket is bound but never listens, and is closed before the address is used.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  }

  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    return runUntil(*loop_, done, seconds);
  }

  // The real page answers for itself.
  void pageAnswers(web::WebView&, const std::string&, const fnd::Value&) {}
  void pageThrows(web::WebView&, const std::string&) {}

  // Posts through the handler object of the chosen window. For the child this takes the first
  // iframe, which must be of the page's own origin for its contentWindow to be readable. Handler
  // "h" with body {"a":1} becomes window.webkit.messageHandlers.h.postMessage({"a":1}); 0.
  void post(web::WebView& view, Sender from, const std::string& handler, const fnd::Value& body) {
    std::string window = "window";
    if (from == Sender::ChildFrame) {
      window = "document.querySelector('iframe').contentWindow";
      // The frame must have finished loading, or the script could address the document it is about
      // to replace.
      EXPECT_TRUE(waitFor([&] { return run(view, window + ".document.readyState") == "complete"; }));
    }
    run(view, window + ".webkit.messageHandlers." + handler + ".postMessage(" + fnd::toJson(body) + "); 0");
  }
  void removeChildFrame(web::WebView& view) { run(view, "document.querySelector('iframe').remove(); 0"); }
  // pushState changes the address without a load. toJson() turns the path into a quoted script
  // literal, so quotes in it do no harm.
  void moveWithinDocument(web::WebView& view, const std::string& path) {
    run(view, "history.pushState(null, '', " + fnd::toJson(path) + "); 0");
  }
  void retitle(web::WebView& view, const std::string& title) {
    run(view, "document.title = " + fnd::toJson(title) + "; 0");
  }
  // Does not go through run(), which would block here until the panels are answered. The caller
  // runs the loop and gets an array of the two answers, confirm first, then prompt.
  void runPanels(web::WebView& view, const std::function<void(fnd::Value)>& got) {
    view.evaluateJavaScript("alert('hello'); [confirm('sure?'), prompt('name?', 'def')]",
                            [got](const web::ScriptResult& r) { got(r.value); });
  }
  // Script windows open only from a user's gesture: a click on a cover over
  // the page whose handler opens it.
  bool openWindow(web::WebView& view, const std::string& path) {
    // The flag is reset first, so an earlier call's result cannot be taken for this one. The cover
    // fills the viewport above the page's content, so the click hits it whatever lies beneath, and
    // it removes itself afterwards.
    run(view,
        "window.qvbOpened = undefined; var c = document.createElement('div');"
        "c.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;z-index:99999';"
        "c.onclick = function() { window.qvbOpened = window.open(" +
            fnd::toJson(path) +
            ") !== null; c.remove(); };"
            "document.body.appendChild(c); 0");
    web::engine::deliverClick(view, 100, 100);
    // The flag turns from undefined to a boolean once the click handler has run: true if
    // window.open gave a window, false if it gave null.
    EXPECT_TRUE(waitFor([&] { return run(view, "typeof window.qvbOpened") == "boolean"; }));
    return run(view, "window.qvbOpened") == true;
  }

  web::WebViewFactory& factory() { return *factory_; }
  // What the page gets for a subresource, read by the page's own request.
  std::string fetch(web::WebView& view, const std::string& pathOrUrl) {
    // The request is synchronous, so the script's own result is the response text. A status other
    // than 200 and an exception both become "error".
    fnd::Value got = run(
        view, "var x = new XMLHttpRequest(); try { x.open('GET', " + fnd::toJson(pathOrUrl) +
                  ", false); x.send(); x.status == 200 ? x.responseText : 'error' } catch (e) { 'error' }");
    // run() gives null if no result came in time, which also counts as "error".
    return got.is_string() ? got.get<std::string>() : "error";
  }

  void pageScrollsTo(web::WebView& view, double y) { run(view, "scrollTo(0, " + std::to_string(y) + "); 0"); }
  double pageOffset(web::WebView& view) { return run(view, "scrollY").get<double>(); }
  void userScrolls(web::WebView& view, double lines) { web::engine::deliverScroll(view, 0, lines); }
  // No movement, just the flag that ends the drag begun by userScrolls().
  void userStopsScrolling(web::WebView& view) { web::engine::deliverScroll(view, 0, 0, true); }

 private:
  // Waits up to waitFor()'s 20 seconds and returns null if no result came. A script error fails
  // the test but does not stop it, so the caller still gets a value.
  fnd::Value run(web::WebView& view, const std::string& script) {
    std::optional<web::ScriptResult> result;
    view.evaluateJavaScript(script, [&](const web::ScriptResult& r) { result = r; });
    if (!waitFor([&] { return result.has_value(); })) return nullptr;
    EXPECT_TRUE(result->ok()) << script << ": " << result->error->message;
    return result->value;
  }

  // Members are destroyed in reverse order, so the loop outlives the factory and the site.
  std::unique_ptr<fnd::RunLoop> loop_;
  std::unique_ptr<web::engine::EngineWebViewFactory> factory_;
  std::unique_ptr<Site> site_;
};

using Engine = ::testing::Types<EngineDriver>;
// Runs the whole contract suite with EngineDriver as its type parameter.
INSTANTIATE_TYPED_TEST_SUITE_P(Contract, WebViewContract, Engine);

}  // namespace qvb::test
