#pragma once
// The web view wrapper (and its page controller) on the real engine: an app
// context whose web views are the engine's, wrappers at the engine's size,
// and the log kept for the test.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/BridgeEngineFixture.h"
#include "foundation/Log.h"
#include "support/LogCapture.h"
#include "web/HVKWebView.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {

class WrapperEngineTest : public BridgeEngineTest {
 protected:
  void TearDown() override {
    wrappers_.clear();
    log_.reset();
    BridgeEngineTest::TearDown();
  }

  // The app with `configuration`, its web views on the engine. With
  // `dataInSandbox` the engine keeps its website data where the app's are,
  // under the sandbox's Library.
  void startApp(fnd::Value configuration, bool dataInSandbox = false) {
    installAppContext(std::move(configuration));
    log_ = std::make_unique<LogCapture>(LogCapture::Log);
    if (dataInSandbox) {
      std::string error;
      factory_ = web::engine::EngineWebViewFactory::create(
          *loop_,
          testEngineOptions(web::engine::EngineWebViewFactory::Options::forApp(
              ctx_->sandbox().library(), ctx_->bundle().bundleIdentifier())),
          &error);
      ASSERT_TRUE(factory_) << error;
    }
    // The factory belongs to the engine fixture; the context only borrows it.
    ctx_->setWebViewFactory(
        std::shared_ptr<web::WebViewFactory>(factory_.get(), [](web::WebViewFactory*) {}));
  }

  // A wrapper as the storyboard makes it, the size of the engine's view.
  std::shared_ptr<HVKWebView> makeWrapper() {
    auto wrapper = HVKWebView::initWithCoder(ui::Rect(0, 0, 390, 844));
    wrappers_.push_back(wrapper);
    return wrapper;
  }

  fnd::Value valueOf(web::WebView& view, const std::string& script) {
    auto result = evaluate(view, script);
    EXPECT_TRUE(result.ok()) << script << ": " << (result.error ? result.error->message : "");
    return result.value;
  }
  // Waits until the script gives `expected`.
  bool waitForValue(web::WebView& view, const std::string& script, const fnd::Value& expected) {
    return waitFor([&] { return evaluate(view, script).value == expected; });
  }
  int logLinesWith(std::string_view fragment) { return log_ ? log_->count(fragment) : 0; }

 private:
  std::vector<std::shared_ptr<HVKWebView>> wrappers_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace qvb::test
