/*
 * Prepares the world a web view test runs in: a bundle with Info.plist and configuration, a
 * context over it, and a factory that makes headless views. Tests then create wrappers through the
 * app's own calls, step the virtual run loop to let time pass, and read results from the headless
 * views and the two captures.
 */
#pragma once
// A wrapper on a fresh test context: a bundle whose configuration the test
// gives, headless web views, and the log and trace captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "support/BundleFiles.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"

namespace qvb::test {

class WebPagesFixture {
 public:
  // `info`: Info.plist's keys beside the bundle identifier; `addFiles` puts
  // more files in the bundle.
  explicit WebPagesFixture(const fnd::Value& config = fnd::Value::object())
      : WebPagesFixture(config, fnd::Value::object(), {}) {}
  WebPagesFixture(const fnd::Value& config, const fnd::Value& info,
                  const std::function<void(const std::filesystem::path&)>& addFiles)
      : tc_([&](const std::filesystem::path& dir) {
          fnd::Value plist = info;
          // Set on the copy and after it is taken, so this identifier replaces one given in `info`
          // while the caller's value stays unchanged.
          plist["CFBundleIdentifier"] = "com.qvb.web";
          writeInfoPlist(dir, plist);
          writeConfig(dir, config, TestContext::testSettings());
          // Runs last, so the callback can also replace what the two calls before it wrote; the
          // empty function the short constructor passes is skipped.
          if (addFiles) addFiles(dir);
        }) {
    factory_ = std::make_shared<web::HeadlessWebViewFactory>(tc_.loop());
    tc_.ctx().setWebViewFactory(factory_);
  }

  AppContext& ctx() { return tc_.ctx(); }
  const std::filesystem::path& bundleDir() const { return tc_.bundleDir(); }
  fnd::VirtualRunLoop& loop() { return tc_.loop(); }
  web::HeadlessWebViewFactory& factory() { return *factory_; }
  // Null when the view is null or not a headless one.
  std::shared_ptr<web::HeadlessWebView> headless(const std::shared_ptr<web::WebView>& view) {
    return std::dynamic_pointer_cast<web::HeadlessWebView>(view);
  }
  std::vector<std::string> log() const { return log_.lines(); }
  std::vector<std::string> trace() const { return trace_.lines(); }
  int logLinesWith(const std::string& fragment) const { return log_.count(fragment); }
  int traceEventsWith(const std::string& fragment) const { return trace_.count(fragment); }

 private:
  // Declared first, so the captures are made after the context and destroyed before it.
  TestContext tc_;
  std::shared_ptr<web::HeadlessWebViewFactory> factory_;
  LogCapture log_{LogCapture::Log};
  LogCapture trace_{LogCapture::Trace};
};

}  // namespace qvb::test
