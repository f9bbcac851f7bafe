#include "ui/PhotoLibrary.h"
#include "web/HVKWebView.h"

namespace qvb {

void HVKWebView::saveImage(const ui::ImagePtr& image) {
  if (!image) return;
  // The save's completion does nothing: a failure is only traced.
  ui::PhotoLibrary::shared().saveImage(image, {});
}

}  // namespace qvb
