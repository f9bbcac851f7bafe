#pragma once
// The display shown while the caches are cleared, by the page function and
// by the bridge's "cleanCache" alike: the bundle's animated "clean" picture
// above "正在清缓存", black on a white box.

#include <functional>
#include <memory>

#include "ui/ProgressHUD.h"
#include "ui/View.h"

namespace qvb {

// Shows the display over `over` and runs `clean` on a worker while it shows.
// `clean` answers whether nothing that should go is left: the text then
// becomes "缓存已清除", else "缓存清除失败", on the main thread, and the
// display hides. Main thread; `clean` must hold nothing of the main thread's.
std::shared_ptr<ui::ProgressHUD> showCacheClearing(ui::View& over, std::function<bool()> clean);

}  // namespace qvb
