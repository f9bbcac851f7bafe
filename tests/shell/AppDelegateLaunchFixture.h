#pragma once
// A launch on a test context: a bundle with an enciphered configuration and
// an Info.plist, recording fakes for every outside client, and the trace
// written into the same call log, so one list shows the launch in order.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "launch/AppDelegate.h"
#include "support/BundleFiles.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "support/sdk/FakeClients.h"

namespace qvb::test {

inline fnd::Value portraitInfo() {
  return {{"CFBundleIdentifier", "com.qvb.launch"},
          {"UISupportedInterfaceOrientations", fnd::Value::array({"UIInterfaceOrientationPortrait"})}};
}

struct LaunchBundle {
  LaunchBundle(std::optional<fnd::Value> config = fnd::Value::object(), fnd::Value info = portraitInfo())
      : config(std::move(config)), info(std::move(info)) {}
  // The configuration; nullopt: no Setting.txt. A text is written as it is.
  std::optional<fnd::Value> config;
  fnd::Value info;
  // Extra files copied into the bundle: {source, name}.
  std::vector<std::pair<std::filesystem::path, std::string>> files;
};

inline void fillBundle(const std::filesystem::path& dir, const LaunchBundle& bundle,
                       const Settings& settings) {
  writeInfoPlist(dir, bundle.info);
  if (bundle.config) {
    if (bundle.config->is_string()) {
      ASSERT_TRUE(fnd::writeFileAtomic(dir / "Setting.txt", bundle.config->get<std::string>()));
    } else {
      writeConfig(dir, *bundle.config, settings);
    }
  }
  for (const auto& [source, name] : bundle.files) std::filesystem::copy_file(source, dir / name);
}

class LaunchFixture {
 public:
  explicit LaunchFixture(LaunchBundle bundle, Settings settings = launchSettings(),
                         std::filesystem::path dataDir = {}, unsigned backgroundThreads = 4)
      : tc_([&](const std::filesystem::path& dir) { fillBundle(dir, bundle, settings); }, settings,
            std::move(dataDir), backgroundThreads) {
    tc_.ctx().clients() = sdk::fakeClients(log_);
  }

  static Settings launchSettings() {
    Settings s = TestContext::testSettings();
    s.faceCloudHost = "http://127.0.0.1:1";
    return s;
  }

  AppContext& ctx() { return tc_.ctx(); }
  fnd::VirtualRunLoop& loop() { return tc_.loop(); }
  AppDelegate& app() { return AppDelegate::shared(); }
  sdk::CallLog& log() { return *log_; }
  const std::shared_ptr<sdk::CallLog>& logPtr() { return log_; }

  bool launch(const fnd::Value& options = fnd::Value::object()) {
    return app().didFinishLaunchingWithOptions(options);
  }

  // The log without the lines that come from other threads (the social
  // registration on the global queue, the requests the HTTP helper sends).
  std::vector<std::string> mainThreadLines() const {
    std::vector<std::string> out;
    for (auto& line : log_->lines())
      if (line.rfind("weibo ", 0) != 0 && line.rfind("wechat ", 0) != 0 &&
          line.rfind("trace request ", 0) != 0)
        out.push_back(line);
    return out;
  }

  bool logHas(const std::string& line) const {
    for (auto& l : log_->lines())
      if (l == line) return true;
    return false;
  }

 private:
  std::shared_ptr<sdk::CallLog> log_ = std::make_shared<sdk::CallLog>();
  TestContext tc_;
  LogCapture trace_{LogCapture::Trace,
                    [log = log_](std::string_view event) { log->add("trace " + std::string(event)); }};
};

}  // namespace qvb::test
