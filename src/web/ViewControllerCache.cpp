// The user-facing cache clearing: a heads-up while the files go.

#include "shell/AppContext.h"
#include "shell/Config.h"
#include "ui/AlertController.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Window.h"
#include "web/CacheManager.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// The clearing display: the animated "clean" picture above black text on a
// white box.
std::shared_ptr<ui::ProgressHUD> makeCleanHud(ui::View& over) {
  auto hud = std::make_shared<ui::ProgressHUD>(over.bounds());
  hud->setExtraWidth(8);
  hud->setLabelSpacing(5);
  hud->setText("正在清缓存");
  hud->setLabelColor(ui::Color::black());
  hud->setBoxColor(ui::Color::white());
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 48, 48});
  picture->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture->setClipsToBounds(true);
  if (auto path = AppContext::current().bundle().pathForResource("clean", "gif"))
    picture->setImage(ui::Image::fromFile(*path));
  hud->setCustomView(picture);
  hud->setMode(ui::ProgressHUD::Mode::CustomView);
  over.addSubview(hud);
  hud->showAnimated(true);
  return hud;
}

}  // namespace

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
    strong->cleanHud_ = makeCleanHud(*over);
    // The files go on a worker, which holds no page: the page is let go
    // on the main thread only.
    ctx.globalQueue().async([weak, &ctx] {
      myMixedTask(weak, ctx);
      ctx.runLoop().post([weak] {
        auto page = weak.lock();
        if (page && page->cleanHud_) page->cleanHud_->hideAnimated(true);
      });
    });
  });
}

void ViewController::myMixedTask(const std::weak_ptr<ViewController>& page, AppContext& ctx) {
  CacheManager::cleanCache(ctx.sandbox());
  ctx.runLoop().post([page] {
    auto strong = page.lock();
    if (strong && strong->cleanHud_) strong->cleanHud_->setText("缓存已清除");
  });
}

}  // namespace qvb
