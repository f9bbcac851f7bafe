#pragma once
// One launch of the page controller on a fresh context with a virtual run
// loop: a bundle whose configuration and files the test gives, on a device
// profile, and the controller's web views as the headless ones they are.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/AppContext.h"
#include "foundation/RunLoop.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Storyboard.h"
#include "web/HeadlessWebView.h"
#include "web/ViewController.h"

namespace qvb::test {

using fnd::Value;

inline constexpr const char* kPlain = "375x667@2x";    // status bar 20
inline constexpr const char* kNotched = "375x812@3x";  // status bar 44, 1125 x 2436 pixels

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// One launch of an app whose bundle holds `config`, on a device profile.
class Page {
 public:
  explicit Page(Value config, std::string profile = kPlain,
                const std::function<void(const std::filesystem::path&)>& addFiles = {})
      : loop_(std::make_shared<fnd::VirtualRunLoop>()) {
    auto bundle = dir_ / "bundle";
    std::filesystem::create_directories(bundle);
    Settings settings = test::TestContext::testSettings();
    test::writeInfoPlist(bundle, Value{{"CFBundleIdentifier", "com.qvb.page"}, {"CFBundleVersion", "7"}});
    test::writeConfig(bundle, config, settings);
    if (addFiles) addFiles(bundle);
    AppContext::Options options;
    options.bundleDir = bundle;
    options.dataDir = dir_ / "data";
    options.settings = settings;
    options.deviceProfile = std::move(profile);
    options.runLoop = loop_;
    ctx_ = std::make_unique<AppContext>(std::move(options));
    scope_ = std::make_unique<AppContext::Scope>(*ctx_);
    ViewController::registerScene();
  }
  ~Page() {
    scope_.reset();
    ctx_.reset();
  }

  // A controller from the scene, configured by its creator, then loaded and
  // laid out.
  std::shared_ptr<ViewController> load(const std::function<void(ViewController&)>& creator = {}) {
    auto vc = std::dynamic_pointer_cast<ViewController>(
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
    if (!vc) throw std::runtime_error("no page scene");
    if (creator) creator(*vc);
    vc->view()->layoutIfNeeded();
    return vc;
  }

  AppContext& ctx() { return *ctx_; }
  fnd::VirtualRunLoop& loop() { return *loop_; }

 private:
  TempDir dir_;
  std::shared_ptr<fnd::VirtualRunLoop> loop_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
};

inline std::shared_ptr<web::HeadlessWebView> pageWebView(ViewController& vc) {
  return std::dynamic_pointer_cast<web::HeadlessWebView>(vc.myWebView()->myWebView());
}

inline std::shared_ptr<web::HeadlessWebView> failureWebView(ViewController& vc) {
  return std::dynamic_pointer_cast<web::HeadlessWebView>(vc.errorWebView());
}

}  // namespace qvb::test
