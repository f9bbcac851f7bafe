/*
 * Puts a progress display over a view, runs the caller's cleaning function on the global queue and
 * posts its answer back to the run loop, where the text changes and the display hides.
 */
#include "bridge/CacheClearingDisplay.h"

#include "core/AppContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace qvb {

std::shared_ptr<ui::ProgressHUD> showCacheClearing(ui::View& over, std::function<bool()> clean) {
  AppContext& ctx = AppContext::current();
  auto hud = std::make_shared<ui::ProgressHUD>(over.bounds());
  hud->setExtraWidth(8);
  hud->setLabelSpacing(5);
  hud->setText("正在清缓存");
  hud->setLabelColor(ui::Color::black());
  hud->setBoxColor(ui::Color::white());
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 48, 48});
  picture->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture->setClipsToBounds(true);
  if (auto path = ctx.bundle().pathForResource("clean", "gif")) picture->setImage(ui::Image::fromFile(*path));
  hud->setCustomView(picture);
  hud->setMode(ui::ProgressHUD::Mode::CustomView);
  over.addSubview(hud);
  hud->showAnimated(true);

  // "缓存已清除" whatever happened would tell a user whose files stayed
  // that they went.
  std::weak_ptr<ui::ProgressHUD> weak = hud;
  // The worker holds the display weakly and the context by reference: a display that is gone by
  // the end is skipped, while the context must outlive the queued work.
  ctx.globalQueue().async([weak, clean = std::move(clean), &ctx] {
    bool cleaned = clean();
    ctx.runLoop().post([weak, cleaned] {
      auto shown = weak.lock();
      if (!shown) return;
      shown->setText(cleaned ? "缓存已清除" : "缓存清除失败");
      shown->hideAnimated(true);
    });
  });
  return hud;
}

}  // namespace qvb
