#pragma once
// One real web engine per test on GLib's main loop, and small local sites to
// load. Skips, saying why, where no display can be opened.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "support/LocalHttpServer.h"
#include "web/WebView.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {

// The shared local server, started at once, on a port of its own (so two
// are two origins). It lets go of the engine's kept-alive connections
// quickly, so stopping it does not wait them out.
class Site : public LocalHttpServer {
 public:
  Site();
  // Serves `html` as text/html at `path`.
  void page(const std::string& path, std::string html);
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
};

// The engine's options for tests: `base`, with the user's drags ended only
// by the test (a stop event), never by a pause a busy machine may make.
web::engine::EngineWebViewFactory::Options testEngineOptions(
    web::engine::EngineWebViewFactory::Options base = {});
// The engine on GLib's main loop, as every engine test starts it: skips,
// saying why, where no display can be opened.
void startEngine(std::unique_ptr<fnd::RunLoop>& loop,
                 std::unique_ptr<web::engine::EngineWebViewFactory>& factory,
                 const web::engine::EngineWebViewFactory::Options& options = testEngineOptions());
// Drops the factory and lets the engine finish tearing down before the loop
// goes.
void stopEngine(std::unique_ptr<fnd::RunLoop>& loop,
                std::unique_ptr<web::engine::EngineWebViewFactory>& factory);
// Runs the loop until `done` holds or `seconds` pass.
bool runUntil(fnd::RunLoop& loop, const std::function<bool()>& done, double seconds = 20);

// Records the load events and the script messages of one web view.
struct Recorder : web::NavigationDelegate {
  int started = 0, committed = 0, finished = 0;
  std::vector<web::Error> provisionalFailures, failures;
  std::vector<web::NavigationAction> actions;
  std::vector<web::NavigationResponse> responses;
  std::function<web::NavigationActionPolicy(const web::NavigationAction&)> actionPolicy;
  std::function<void(web::WebView&, const web::NavigationResponse&)> onResponse;

  void decidePolicyForNavigationAction(web::WebView&, const web::NavigationAction& action,
                                       web::DecisionHandler handler) override {
    actions.push_back(action);
    handler(actionPolicy ? actionPolicy(action) : web::NavigationActionPolicy::Allow);
  }
  void decidePolicyForNavigationResponse(web::WebView& view, const web::NavigationResponse& response,
                                         web::ResponseDecisionHandler handler) override {
    responses.push_back(response);
    if (onResponse) onResponse(view, response);
    handler(web::NavigationResponsePolicy::Allow);
  }
  void didStartProvisionalNavigation(web::WebView&) override { ++started; }
  void didCommitNavigation(web::WebView&) override { ++committed; }
  void didFinishNavigation(web::WebView&) override { ++finished; }
  void didFailProvisionalNavigation(web::WebView&, const web::Error& e) override {
    provisionalFailures.push_back(e);
  }
  void didFailNavigation(web::WebView&, const web::Error& e) override { failures.push_back(e); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the main loop until `done` holds or `seconds` pass.
  bool waitFor(const std::function<bool()>& done, double seconds = 20);
  // A web view with a recorder as navigation delegate.
  std::shared_ptr<web::WebView> makeWebView(web::Configuration configuration = {});
  // Loads and waits for the finish (or a failure).
  bool load(web::WebView& view, const std::string& url);
  web::ScriptResult evaluate(web::WebView& view, const std::string& script);

  std::unique_ptr<fnd::RunLoop> loop_;
  std::unique_ptr<web::engine::EngineWebViewFactory> factory_;
  Recorder recorder_;
  std::vector<std::shared_ptr<web::WebView>> views_;
};

}  // namespace qvb::test
