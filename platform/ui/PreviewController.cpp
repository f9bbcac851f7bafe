/*
 * Asks the weakly held data source for item 0, keeps the answer in current_ and adds its file name
 * to the trace lines.
 */
#include "ui/PreviewController.h"

#include "foundation/Log.h"

namespace qvb::ui {

void PreviewController::refreshCurrentPreviewItem() {
  auto source = dataSource_.lock();
  if (!source || source->numberOfPreviewItemsInPreviewController(*this) == 0) return;
  current_ = source->previewItemAtIndex(*this, 0);
  if (isViewLoaded()) fnd::trace("preview item " + current_.filename().string());
}

std::string PreviewController::presentationEvent(bool animated) const {
  auto source = dataSource_.lock();
  std::filesystem::path item = current_;
  // Nothing kept yet: the source is asked directly, and the answer is not stored because this
  // method is const.
  if (item.empty() && source && source->numberOfPreviewItemsInPreviewController(*this) > 0)
    item = source->previewItemAtIndex(*this, 0);
  return ViewController::presentationEvent(animated) + " item=" + item.filename().string();
}

}  // namespace qvb::ui
