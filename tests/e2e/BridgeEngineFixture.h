#pragma once
// An engine test whose replies reach the page through the app: an app
// context on the engine's main loop, with the configuration the test gives.

#include <filesystem>
#include <memory>
#include <string>

#include "core/AppContext.h"
#include "e2e/EngineFixture.h"
#include "launch/AppDelegate.h"
#include "support/TestContext.h"

namespace qvb::test {

class BridgeEngineTest : public EngineTest {
 protected:
  // Call from SetUp after EngineTest::SetUp (and only when it did not skip).
  // `profile` names a device profile; empty for the default one.
  void installAppContext(fnd::Value configuration, const std::string& profile = {}) {
    AppContext::Options options;
    if (!profile.empty()) options.deviceProfile = profile;
    options.bundleDir = dir_ / "bundle";
    options.dataDir = dir_ / "data";
    std::filesystem::create_directories(options.bundleDir);
    options.settings = TestContext::testSettings();
    // The loop belongs to the engine fixture; the context only borrows it.
    options.runLoop = std::shared_ptr<fnd::RunLoop>(loop_.get(), [](fnd::RunLoop*) {});
    ctx_ = std::make_unique<AppContext>(options);
    scope_ = std::make_unique<AppContext::Scope>(*ctx_);
    AppDelegate::shared().setPlistDic(std::move(configuration));
  }
  // The value of a script in the page; a failed script fails the test.
  fnd::Value valueOf(web::WebView& view, const std::string& script) {
    auto result = evaluate(view, script);
    EXPECT_TRUE(result.ok()) << script << ": " << (result.error ? result.error->message : "");
    return result.value;
  }
  void TearDown() override {
    EngineTest::TearDown();
    scope_.reset();
    ctx_.reset();
  }

  TempDir dir_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
};

}  // namespace qvb::test
