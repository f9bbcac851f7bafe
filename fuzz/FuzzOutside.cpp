// Fuzzes the addresses pages hand to other apps and browsers: any bytes as
// "openApp"'s scheme, "openBrowser"'s and "awakeOtherWebview"'s address and
// "OpenWindow"'s page, posted to a headless wrapper. Nothing refused is ever
// opened, browsers get only web addresses, every window is a web page, and
// escaping an escaped address changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bridge/OutsideAddress.h"
#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/RunLoop.h"
#include "foundation/Url.h"
#include "ui/Application.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"

namespace {

// Members are destroyed in reverse order, so the wrapper goes first, then the scope, and the
// context both were made under goes after them.
struct App {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvb-fuzz-outside";
  std::shared_ptr<qvb::fnd::VirtualRunLoop> loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
  std::unique_ptr<qvb::AppContext> ctx;
  std::unique_ptr<qvb::AppContext::Scope> scope;
  std::shared_ptr<qvb::HVKWebView> wrapper;

  App() {
    std::filesystem::create_directories(dir / "bundle");
    qvb::AppContext::Options options;
    options.bundleDir = dir / "bundle";
    options.dataDir = dir / "data";
    options.runLoop = loop;
    options.backgroundThreads = 1;
    ctx = std::make_unique<qvb::AppContext>(options);
    scope = std::make_unique<qvb::AppContext::Scope>(*ctx);
    // Set before the wrapper is created below: the static_casts to HeadlessWebView in the fuzz
    // body are unchecked and rely on its views coming from this factory.
    ctx->setWebViewFactory(std::make_shared<qvb::web::HeadlessWebViewFactory>(*loop));
    ctx->shared<qvb::ConfigStore>().store(qvb::fnd::Value{{"isCheckAppInstalled", "1"},
                                                          {"isOpenOtherApp", "1"},
                                                          {"JSControlOpenUrl", "1"},
                                                          {"apiNewWind", "1"},
                                                          {"BrowserType", "0"}});
    // Marked as installed, so that a refusal of "file:" or "javascript:" cannot come merely from
    // the scheme being absent. Of the six, only "weixin" is missing from the abort list further
    // down and may open.
    for (const char* scheme : {"weixin", "file", "javascript", "data", "about", "blob"})
      ctx->ui().application().setSchemeInstalled(scheme, true);
    wrapper = qvb::HVKWebView::create({0, 0, 375, 667});
  }
};

bool isWeb(const std::string& url) {
  std::string scheme = qvb::fnd::Url::schemeOf(url);
  return scheme == "http" || scheme == "https";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the later ones, so opened addresses and windows carry
  // over unless accounted for below.
  static App app;
  std::string input(reinterpret_cast<const char*>(data), size);

  std::string escaped = qvb::escapeUrlString(input);
  // A second pass must leave "%20" alone; turning its "%" into "%25" would give "%2520" and abort
  // here.
  if (qvb::escapeUrlString(escaped) != escaped) std::abort();
  // An empty result is a refusal and passes; only an accepted address has to be http or https.
  if (auto address = qvb::OutsideAddress::forBrowser(input, "fuzz"); address && !isWeb(address->text()))
    std::abort();

  auto& app_ = app.ctx->ui().application();
  // The list still holds what earlier inputs opened: with 3 entries now, the check below starts at
  // index 3.
  auto opened = app_.openedURLs().size();
  auto& webView = static_cast<qvb::web::HeadlessWebView&>(*app.wrapper->myWebView());
  for (const char* command : {"openApp", "openBrowser", "awakeOtherWebview", "OpenWindow"}) {
    // The same bytes go under all three address keys, so one message shape serves all four
    // commands.
    webView.postMessage("local_tarvex_obj", qvb::fnd::Value{{"methodName", command},
                                                            {"callbackMethod", "cb"},
                                                            {"urlScheme", input},
                                                            {"url", input},
                                                            {"webviewUrl", input}});
    // Drains the work a command queued before the next is posted and before the opened addresses
    // are read.
    app.loop->runUntilIdle();
  }
  for (auto i = opened; i < app_.openedURLs().size(); ++i) {
    const std::string& url = app_.openedURLs()[i];
    std::string scheme = qvb::fnd::Url::schemeOf(url);
    if (scheme == "file" || scheme == "javascript" || scheme == "data" || scheme == "about" ||
        scheme == "blob")
      std::abort();
  }
  // Checks the current window, closes it and repeats until one is left, which also resets the
  // wrapper for the next input. The loop ends only because each close shrinks webArray.
  while (app.wrapper->webArray().size() > 1) {
    for (const auto& request :
         static_cast<qvb::web::HeadlessWebView&>(*app.wrapper->myWebView()).loadedRequests())
      if (!isWeb(request.url)) std::abort();
    app.wrapper->closeWindowWithRefresh(false);
    // Moves the virtual clock by 1, so work the close scheduled within that time runs before the
    // windows are counted again.
    app.loop->advance(1);
  }
  return 0;
}
