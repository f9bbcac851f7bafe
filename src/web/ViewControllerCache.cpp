// The user-facing cache clearing (a heads-up while the files go) and the
// page's address opened in an outside browser.

#include "bridge/CacheClearingDisplay.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "ui/AlertController.h"
#include "ui/Window.h"
#include "web/BrowserType.h"
#include "web/CacheManager.h"
#include "web/ViewController.h"

namespace qvb {

void ViewController::openURLWithBrowser() {
  if (!configOn("JSControlOpenUrl")) {
    auto alert =
        ui::AlertController::make("提示", "没有开启浏览器打开地址功能", ui::AlertController::Style::Alert);
    alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
    return;
  }
  auto code = BrowserType::configuredCode();
  if (!code || !myWebView_) return;
  BrowserType browser;
  browser.setUrl(myWebView_->myWebView()->url());
  browser.dealWithBrowserBType(*code);
}

void ViewController::cleanCache() {
  if (!configOn("is_clear_cache")) {
    auto alert = ui::AlertController::make("提示", "没有开启清除缓存功能", ui::AlertController::Style::Alert);
    alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
    presentViewController(alert, true);
    return;
  }
  AppContext& ctx = AppContext::current();
  std::weak_ptr<ViewController> weak = self();
  ctx.runLoop().post([weak, &ctx] {
    auto strong = weak.lock();
    if (!strong) return;
    ui::View* over = strong->view()->window();
    if (!over) over = strong->view().get();
    // The worker holds the sandbox only: the page is let go on the main
    // thread alone.
    strong->cleanHud_ = showCacheClearing(*over, [&ctx] { return myMixedTask(ctx); });
  });
}

bool ViewController::myMixedTask(AppContext& ctx) { return CacheManager::cleanCache(ctx.sandbox()); }

}  // namespace qvb
