// Bridge round trips through the app: the page posts "getDeviceIdentifier"
// through the wrapper's page function, the wrapper checks the frame and hands
// it to the dispatcher, the command replies through the reply path, and the
// page's callback posts the next one. Same page and counting as bare_engine.
//
//   qvb-bench-bridge [--engine-only] N URL   prints round trips per second
//
// --engine-only leaves the wrapper out: the engine's web view with the same
// page function and one handler that replies directly, to tell the cost of
// the engine layer from that of the app above it.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "BenchFolder.h"
#include "bridge/HandlerNames.h"
#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "foundation/RunLoop.h"
#include "launch/AppDelegate.h"
#include "web/HVKWebView.h"
#include "web/engine/EngineWebViewFactory.h"

using qvb::fnd::Value;

namespace {

constexpr int kBatches = 10;

struct Bench {
  qvb::fnd::RunLoop& loop;
  std::shared_ptr<qvb::web::WebView> view;

  // The script's answer, or null when it failed or timed out.
  Value evaluate(const std::string& script) {
    std::optional<Value> result;
    view->evaluateJavaScript(script,
                             [&](const qvb::web::ScriptResult& r) { result = r.ok() ? r.value : Value(); });
    double end = loop.now() + 20;
    while (!result && loop.now() < end) loop.run(0.01);
    return result.value_or(Value());
  }
  bool waitFor(const std::string& condition, double seconds) {
    double end = loop.now() + seconds;
    while (loop.now() < end) {
      if (evaluate(condition) == true) return true;
      loop.run(0.01);
    }
    return false;
  }
  // Runs start(n) on the page; the page's seconds, or -1.
  double rounds(int n) {
    evaluate("start(" + std::to_string(n) + "); 'started'");
    double end = loop.now() + 60;
    while (loop.now() < end) {
      loop.run(0.01);
      Value v = evaluate("bench.result ? bench.result.seconds : null");
      if (v.is_number()) return v.get<double>();
    }
    return -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool engineOnly = argc > 1 && std::string(argv[1]) == "--engine-only";
  if (engineOnly) {
    --argc;
    ++argv;
  }
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fputs("usage: qvb-bench-bridge [--engine-only] N URL\n", stderr);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const std::string url = argv[2];

  const qvb::bench::BenchFolder folder("bridge");
  std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
  std::string error;
  std::shared_ptr<qvb::web::WebViewFactory> factory =
      qvb::web::engine::EngineWebViewFactory::create(*loop, {}, &error);
  if (!factory) {
    std::fprintf(stderr, "qvb-bench-bridge: the web engine cannot start: %s\n", error.c_str());
    return 1;
  }

  int status = 1;
  {
    qvb::AppContext ctx(folder.contextOptions(loop));
    ctx.setWebViewFactory(factory);
    qvb::AppContext::Scope scope(ctx);
    qvb::AppDelegate::shared().setPlistDic(Value{{"JSControlDeviceID", true}});

    std::shared_ptr<qvb::HVKWebView> wrapper;
    Bench bench{*loop, nullptr};
    if (engineOnly) {
      qvb::web::Configuration config;
      auto target = std::make_shared<std::weak_ptr<qvb::web::WebView>>();
      config.userContentController->addScriptMessageHandler(
          [target](const qvb::web::ScriptMessage& m) {
            if (auto view = target->lock())
              view->evaluateJavaScript(m.body.value("callbackMethod", "") +
                                       "('6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8')");
          },
          qvb::handler_names::kBridge);
      qvb::JSSDKManager::loadJSSDK(*config.userContentController);
      bench.view = factory->makeWebView(config);
      *target = bench.view;
    } else {
      wrapper = qvb::HVKWebView::initWithCoder(qvb::ui::Rect(0, 0, 390, 844));
      bench.view = wrapper->myWebView();
    }
    bench.view->loadRequest(qvb::web::Request{url});
    if (!bench.waitFor("document.readyState == 'complete' && typeof start == 'function' && "
                       "typeof QVBJSBridge == 'function'",
                       30)) {
      std::fprintf(stderr, "qvb-bench-bridge: %s did not load with the bridge\n", url.c_str());
    } else {
      // A warm-up batch, then the best of kBatches: the machine's other work
      // only ever slows a batch down.
      const int batch = std::max(1, n / kBatches);
      double best = bench.rounds(batch) < 0 ? -1 : 0;
      for (int i = 0; i < kBatches && best >= 0; ++i) {
        double seconds = bench.rounds(batch);
        if (seconds <= 0)
          best = -1;
        else if (best == 0 || seconds < best)
          best = seconds;
      }
      if (best <= 0) {
        std::fputs("qvb-bench-bridge: the page did not finish its round trips\n", stderr);
      } else {
        std::printf("round trips: best of %d batches of %d: %.1f per second\n", kBatches, batch,
                    batch / best);
        status = 0;
      }
    }
    bench.view.reset();
    wrapper.reset();
    loop->run(0.05);
  }
  factory.reset();
  return status;
}
