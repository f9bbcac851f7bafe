#pragma once
// A wrapper on a fresh test context: a bundle whose configuration the test
// gives, headless web views, and the log and trace captured.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "shell/AppContext.h"
#include "support/TestContext.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"

namespace qvb::test {

inline void writeBundleFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class WebPagesFixture {
 public:
  explicit WebPagesFixture(const fnd::Value& config = fnd::Value::object())
      : tc_([&](const std::filesystem::path& dir) {
          Settings settings = TestContext::testSettings();
          writeBundleFile(dir / "Info.plist",
                          *fnd::plistToXml(fnd::Value{{"CFBundleIdentifier", "com.qvb.web"}}));
          auto cipher =
              fnd::aes128CbcEncrypt(*fnd::plistToXml(config), settings.configKey, settings.configIV);
          writeBundleFile(dir / "Setting.txt", fnd::base64Encode(*cipher));
        }) {
    factory_ = std::make_shared<web::HeadlessWebViewFactory>(tc_.loop());
    tc_.ctx().setWebViewFactory(factory_);
    fnd::setLogSink([log = log_](std::string_view line) { log->emplace_back(line); });
    fnd::setTraceSink([trace = trace_](std::string_view event) { trace->emplace_back(event); });
  }
  ~WebPagesFixture() {
    fnd::setLogSink({});
    fnd::setTraceSink({});
  }

  AppContext& ctx() { return tc_.ctx(); }
  fnd::VirtualRunLoop& loop() { return tc_.loop(); }
  web::HeadlessWebViewFactory& factory() { return *factory_; }
  std::shared_ptr<web::HeadlessWebView> headless(const std::shared_ptr<web::WebView>& view) {
    return std::dynamic_pointer_cast<web::HeadlessWebView>(view);
  }
  const std::vector<std::string>& log() const { return *log_; }
  const std::vector<std::string>& trace() const { return *trace_; }
  int logLinesWith(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : *log_)
      if (line.find(fragment) != std::string::npos) ++n;
    return n;
  }
  int traceEventsWith(const std::string& fragment) const {
    int n = 0;
    for (const auto& event : *trace_)
      if (event.find(fragment) != std::string::npos) ++n;
    return n;
  }

 private:
  TestContext tc_;
  std::shared_ptr<web::HeadlessWebViewFactory> factory_;
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<std::string>> trace_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace qvb::test
