// Fuzzes what pages and the platform's server hand the web view wrapper: any
// bytes as the address of a tapped link, of a script navigation and of a
// page's new window, through the navigation policy on a headless web view;
// and as a downloaded style sheet, decoded as it is before injection.
// Every action gets exactly one decision at once, a new window is never made,
// and nothing but web or bundle pages is loaded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "web/GetCSSManager.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"

namespace {

struct App {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvb-fuzz-policy";
  std::shared_ptr<qvb::fnd::VirtualRunLoop> loop = std::make_shared<qvb::fnd::VirtualRunLoop>();
  std::unique_ptr<qvb::AppContext> ctx;
  std::unique_ptr<qvb::AppContext::Scope> scope;

  App() {
    std::filesystem::create_directories(dir / "bundle");
    qvb::AppContext::Options options;
    options.bundleDir = dir / "bundle";
    options.dataDir = dir / "data";
    options.runLoop = loop;
    options.backgroundThreads = 1;
    ctx = std::make_unique<qvb::AppContext>(options);
    scope = std::make_unique<qvb::AppContext::Scope>(*ctx);
    ctx->setWebViewFactory(std::make_shared<qvb::web::HeadlessWebViewFactory>(*loop));
    ctx->shared<qvb::ConfigStore>().store(
        qvb::fnd::Value{{"open_new_window", "0"},
                        {"xxpw", "https://pay.example/h5"},
                        {"aapa", "partner://open"},
                        {"target_prefix_url_jump_to_Schemes",
                         qvb::fnd::Value{"tel:", "mqqwpa://", "partner://", "weixin://"}}});
  }
};

bool loadable(const std::string& url) {
  std::string scheme = qvb::fnd::Url::schemeOf(url);
  return scheme == "http" || scheme == "https" || scheme == "file";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static App app;
  std::string input(reinterpret_cast<const char*>(data), size);

  auto wrapper = qvb::HVKWebView::create(qvb::ui::Rect(0, 0, 375, 600));
  auto view = std::dynamic_pointer_cast<qvb::web::HeadlessWebView>(wrapper->myWebView());
  for (auto type : {qvb::web::NavigationType::LinkActivated, qvb::web::NavigationType::Other}) {
    qvb::web::NavigationAction action;
    action.request = qvb::web::Request(input);
    action.navigationType = type;
    action.targetFrame = view->mainFrameInfo();
    if (!view->simulateNavigationAction(action)) __builtin_trap();
  }
  qvb::web::NavigationAction popup;
  popup.request = qvb::web::Request(input);
  if (view->simulateNewWindow(popup)) __builtin_trap();
  for (const auto& request : view->loadedRequests())
    if (!loadable(request.url)) __builtin_trap();
  app.loop->runUntilIdle();

  if (auto text = qvb::GetCSSManager::dencode(input); text && !qvb::fnd::isValidUtf8(*text)) __builtin_trap();
  return 0;
}
