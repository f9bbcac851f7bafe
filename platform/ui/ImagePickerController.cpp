/*
 * Lets a caller act as the person choosing a photo. Appearing records the picker in a weak global
 * that presentedPicker reads, and disappearing clears it. While the picker is presented, pick and
 * cancel report to the delegate and leave dismissal to it.
 */
#include "ui/ImagePickerController.h"

#include "foundation/Log.h"

namespace qvb::ui {

namespace {
// The picker a person would be looking at; the newest one on screen.
std::weak_ptr<ImagePickerController> g_onScreen;
}  // namespace

ImagePickerController::ImagePickerController(PhotoLibrary* library) : library_(library) {}

std::vector<PhotoItem> ImagePickerController::items() const {
  // The library is read anew at each call. Without authorization the list is empty, so pick then
  // refuses every index.
  PhotoLibrary& library = library_ ? *library_ : PhotoLibrary::shared();
  if (library.authorizationStatus() != PhotoAuthorization::Authorized) return {};
  return library.items();
}

std::string ImagePickerController::presentationEvent(bool animated) const {
  return ViewController::presentationEvent(animated) + " items=" + std::to_string(items().size());
}

void ImagePickerController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  onScreen_ = true;
  g_onScreen = std::static_pointer_cast<ImagePickerController>(shared_from_this());
}

void ImagePickerController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  onScreen_ = false;
  // A newer picker may have taken the slot since, and its entry must stay.
  if (g_onScreen.lock().get() == this) g_onScreen.reset();
}

std::shared_ptr<ImagePickerController> ImagePickerController::presentedPicker() { return g_onScreen.lock(); }

bool ImagePickerController::pick(std::size_t index) {
  if (!presentingViewController()) return false;
  // One copy serves both the range check and the read, so the two cannot disagree.
  std::vector<PhotoItem> shown = items();
  if (index >= shown.size()) return false;
  ImagePickerMediaInfo info;
  info.item = shown[index];
  // Other kinds leave originalImage null, and the delegate gets the item alone.
  if (info.item.kind == PhotoItem::Kind::Image) info.originalImage = Image::fromFile(info.item.path);
  fnd::trace("picker pick " + info.item.name);
  auto self = shared_from_this();  // the delegate may dismiss and drop us
  if (auto delegate = delegate_.lock()) delegate->imagePickerController(*this, info);
  return true;
}

bool ImagePickerController::cancel() {
  if (!presentingViewController()) return false;
  fnd::trace("picker cancel");
  auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
  return true;
}

}  // namespace qvb::ui
