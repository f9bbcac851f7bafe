#pragma once
// The whole app in the real engine: a bundle made from the demo's, an app
// context whose web views are the engine's on GLib's main loop, the real
// launch, and the page it shows. The log and the trace are kept for the
// test. Skips, saying why, where no display can be opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"
#include "shell/SliderViewController.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/HVKWebView.h"
#include "web/ViewController.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {

// A local server that lets go of the engine's kept-alive connections quickly,
// so stopping it does not wait them out.
class PageServer : public LocalHttpServer {
 public:
  PageServer() {
    server().set_keep_alive_max_count(1);
    server().set_read_timeout(1, 0);
  }
  // Serves `html` as text/html at `path`.
  void page(const std::string& path, std::string html) {
    server().Get(path, [html = std::move(html)](const httplib::Request&, httplib::Response& res) {
      res.set_content(html, "text/html; charset=utf-8");
    });
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
};

// Lines captured from a process-wide sink; the sinks may be called from
// background threads.
class Lines {
 public:
  void add(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }
  std::vector<std::string> all() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines that contain every one of `parts`.
  std::vector<std::string> with(std::initializer_list<std::string_view> parts) const {
    std::vector<std::string> out;
    for (const auto& line : all())
      if (std::all_of(parts.begin(), parts.end(),
                      [&](std::string_view p) { return line.find(p) != std::string::npos; }))
        out.push_back(line);
    return out;
  }
  std::string text() const {
    std::string out;
    for (const auto& line : all()) out += line + "\n";
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class AppEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!web::engine::EngineWebViewFactory::displayAvailable())
      GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
    fnd::setLogSink([this](std::string_view line) { log_.add(line); });
    fnd::setTraceSink([this](std::string_view event) { trace_.add(event); });
    loop_ = fnd::makeMainRunLoop();
    std::string error;
    factory_ = web::engine::EngineWebViewFactory::create(*loop_, {}, &error);
    ASSERT_TRUE(factory_) << error;
  }

  void TearDown() override {
    scope_.reset();
    ctx_.reset();
    factory_.reset();
    // Let the engine finish tearing down before the loop goes.
    if (loop_) loop_->run(0.05);
    loop_.reset();
    fnd::setTraceSink({});
    fnd::setLogSink({});
  }

  // Writes the bundle: the demo's Info.plist and page presets, and its
  // configuration with `MainUrl` and `changes` put in, enciphered with the
  // build's key as the packager does.
  void writeBundle(const std::string& mainUrl, const fnd::Value& changes) {
    const auto demo = sourceDir() / "examples" / "demo";
    const auto bundle = dir_ / "bundle";
    std::filesystem::create_directories(bundle);
    for (const char* name : {"Info.plist", "PreloadSetting.plist"})
      std::filesystem::copy_file(demo / name, bundle / name,
                                 std::filesystem::copy_options::overwrite_existing);
    auto plain = fnd::readFile(demo / "Setting.plist");
    ASSERT_TRUE(plain);
    auto dic = fnd::plistParse(*plain);
    ASSERT_TRUE(dic && dic->is_object());
    (*dic)["MainUrl"] = mainUrl;
    for (const auto& [key, value] : changes.items()) (*dic)[key] = value;
    auto xml = fnd::plistToXml(*dic);
    ASSERT_TRUE(xml);
    auto cipher = fnd::aes128CbcEncrypt(*xml, settings_.configKey, settings_.configIV);
    ASSERT_TRUE(cipher);
    std::ofstream(bundle / "Setting.txt", std::ios::binary) << fnd::base64Encode(*cipher) << "\n";
  }

  // Makes the app on a bundle whose main page is `mainUrl`, runs the launch
  // inside the loop as the platform does, and waits for the main page to
  // finish loading.
  void launch(const std::string& mainUrl, const fnd::Value& changes = fnd::Value::object()) {
    writeBundle(mainUrl, changes);
    if (HasFatalFailure()) return;
    AppContext::Options options;
    options.bundleDir = dir_ / "bundle";
    options.dataDir = dir_ / "data";
    options.settings = settings_;
    options.runLoop = loop_;
    ctx_ = std::make_unique<AppContext>(std::move(options));
    ctx_->setWebViewFactory(factory_);
    scope_ = std::make_unique<AppContext::Scope>(*ctx_);
    loop_->post([] { AppDelegate::shared().didFinishLaunchingWithOptions(fnd::Value::object()); });
    ASSERT_TRUE(waitFor([&] { return !trace_.with({"web loaded " + mainUrl}).empty(); }))
        << "the main page did not load\n"
        << trace_.text() << log_.text();
  }

  // Runs the main loop until `done` holds or `seconds` pass.
  bool waitFor(const std::function<bool()>& done, double seconds = 5) {
    double end = loop_->now() + seconds;
    while (!done()) {
      if (loop_->now() >= end) return false;
      loop_->run(0.01);
    }
    return true;
  }

  // The web view of the main page, as the launch built it.
  std::shared_ptr<web::WebView> page() {
    auto controller =
        std::dynamic_pointer_cast<ViewController>(SliderViewController::sharedSliderController().MainVC);
    if (!controller || !controller->myWebView()) return nullptr;
    return controller->myWebView()->myWebView();
  }

  // The value of `script` in the main page (null, with a failure, when it
  // throws or does not answer in time).
  fnd::Value js(const std::string& script) {
    auto view = page();
    if (!view) {
      ADD_FAILURE() << "no page";
      return nullptr;
    }
    std::optional<web::ScriptResult> result;
    view->evaluateJavaScript(script, [&](const web::ScriptResult& r) { result = r; });
    if (!waitFor([&] { return result.has_value(); })) {
      ADD_FAILURE() << script << ": no answer in time";
      return nullptr;
    }
    EXPECT_TRUE(result->ok()) << script << ": " << (result->error ? result->error->message : "");
    return result->value;
  }

  // Waits until `script` evaluates to `expected` in the main page.
  bool waitForJs(const std::string& script, const fnd::Value& expected, double seconds = 5) {
    return waitFor([&] { return js(script) == expected; }, seconds);
  }

  // What the key window's root controller presents, if anything.
  ui::ViewControllerPtr presented() {
    auto window = ctx_->ui().application().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    return window->rootViewController()->presentedViewController();
  }

  TempDir dir_;
  Settings settings_ = TestContext::testSettings();
  Lines log_, trace_;
  std::shared_ptr<fnd::RunLoop> loop_;
  std::shared_ptr<web::engine::EngineWebViewFactory> factory_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
};

}  // namespace qvb::test
