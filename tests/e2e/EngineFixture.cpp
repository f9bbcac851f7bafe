/*
 * Starts and stops a real web engine around each test and turns its callback-driven work into
 * calls that block. Loading and evaluating both start the work, then turn the main loop in short
 * slices until a callback has changed what they watch or time runs out. The loop must therefore
 * outlive the factory, and the factory is dropped first.
 */
#include "e2e/EngineFixture.h"

namespace qvb::test {

Site::Site() {
  server().set_keep_alive_max_count(1);
  server().set_read_timeout(1, 0);
  start();
}

void Site::page(const std::string& path, std::string html) {
  server().Get(path, [html = std::move(html)](const httplib::Request&, httplib::Response& res) {
    res.set_content(html, "text/html; charset=utf-8");
  });
}

web::engine::EngineWebViewFactory::Options testEngineOptions(
    web::engine::EngineWebViewFactory::Options base) {
  base.scrollGesturePause = 600;
  return base;
}

void startEngine(std::unique_ptr<fnd::RunLoop>& loop,
                 std::unique_ptr<web::engine::EngineWebViewFactory>& factory,
                 const web::engine::EngineWebViewFactory::Options& options) {
  // The skip returns from this function only, leaving both pointers null, so a derived SetUp has
  // to check IsSkipped() before using them.
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  loop = fnd::makeMainRunLoop();
  std::string error;
  factory = web::engine::EngineWebViewFactory::create(*loop, options, &error);
  ASSERT_TRUE(factory) << error;
}

void stopEngine(std::unique_ptr<fnd::RunLoop>& loop,
                std::unique_ptr<web::engine::EngineWebViewFactory>& factory) {
  factory.reset();
  // The loop is null after a skipped start.
  if (loop) loop->run(0.05);
}

bool runUntil(fnd::RunLoop& loop, const std::function<bool()>& done, double seconds) {
  double end = loop.now() + seconds;
  // The condition is tested before the clock, so one that came true in the last slice still
  // counts.
  while (!done()) {
    if (loop.now() >= end) return false;
    loop.run(0.01);
  }
  return true;
}

void EngineTest::SetUp() { startEngine(loop_, factory_); }

void EngineTest::TearDown() {
  // A test may hold its own reference to a view, which would otherwise keep pointing at recorder_.
  for (auto& v : views_) v->setNavigationDelegate(nullptr);
  views_.clear();
  stopEngine(loop_, factory_);
}

bool EngineTest::waitFor(const std::function<bool()>& done, double seconds) {
  return runUntil(*loop_, done, seconds);
}

std::shared_ptr<web::WebView> EngineTest::makeWebView(web::Configuration configuration) {
  auto view = factory_->makeWebView(configuration);
  view->setNavigationDelegate(&recorder_);
  views_.push_back(view);
  return view;
}

bool EngineTest::load(web::WebView& view, const std::string& url) {
  // The recorder's counts add up over all loads and views, so only growth counts: with 1 finished
  // before, success needs 2.
  int finished = recorder_.finished;
  size_t failed = recorder_.provisionalFailures.size() + recorder_.failures.size();
  view.loadRequest(web::Request{url});
  return waitFor([&] {
           return recorder_.finished > finished ||
                  recorder_.provisionalFailures.size() + recorder_.failures.size() > failed;
         }) &&
         recorder_.finished > finished;
}

web::ScriptResult EngineTest::evaluate(web::WebView& view, const std::string& script) {
  std::optional<web::ScriptResult> result;
  view.evaluateJavaScript(script, [&](const web::ScriptResult& r) { result = r; });
  if (!waitFor([&] { return result.has_value(); }))
    return web::ScriptResult{nullptr, web::Error{"test", 0, "no answer in time", ""}};
  return *result;
}

}  // namespace qvb::test
