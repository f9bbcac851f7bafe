/*
 * Creates the photo view when the page's view is first needed, fills it once loaded and relays its
 * will-show call to the page's delegate. loadView has to run before viewDidLoad, which uses
 * photoView_ unchecked.
 */
#include "services/media/ZRQPhotoViewerController.h"

#include "ui/Screen.h"

namespace qvb {

std::shared_ptr<ZRQPhotoViewerController> ZRQPhotoViewerController::viewerController(
    const ZRQPhotoPtr& photo, std::weak_ptr<ZRQPhotoViewerControllerDelegate> delegate) {
  return std::make_shared<ZRQPhotoViewerController>(photo, std::move(delegate));
}

ZRQPhotoViewerController::ZRQPhotoViewerController(const ZRQPhotoPtr& photo,
                                                   std::weak_ptr<ZRQPhotoViewerControllerDelegate> delegate)
    : photo_(photo), aDelegate_(std::move(delegate)) {}

void ZRQPhotoViewerController::loadView() {
  photoView_ = ZRQPhotoView::make(ui::Screen::main().bounds());
  auto self = std::static_pointer_cast<ZRQPhotoViewerController>(shared_from_this());
  // Handed over as a weak pointer: the controller owns the photo view, so a strong one back would
  // keep both alive.
  photoView_->setDelegate(std::weak_ptr<ZRQPhotoViewDelegate>(self));
  setView(photoView_);
}

void ZRQPhotoViewerController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::clear());
  photoView_->setPhoto(photo());
}

void ZRQPhotoViewerController::viewDidLayoutSubviews() {
  // photoView_ is null until loadView has run; a layout before that does nothing.
  if (photoView_) photoView_->layoutIfNeeded();
}

void ZRQPhotoViewerController::clearZoomScale() {
  if (photoView_) photoView_->clearZoomScale();
}

void ZRQPhotoViewerController::photoViewWillShowPhoto(ZRQPhotoView&, const ZRQPhotoPtr& photo) {
  if (auto d = aDelegate_.lock()) d->viewerControllerWillShowPhoto(*this, photo);
}

}  // namespace qvb
