#pragma once
// The photo picker over the photo library, headless: presented, it shows the
// library's items (traced "picker items=N"); a test, or qvb-app's events,
// picks one by index or cancels. The delegate hears the picked picture, or
// the cancel; dismissing the picker is the delegate's job, as on the phone.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/PhotoLibrary.h"
#include "ui/ViewController.h"

namespace qvb::ui {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What a pick hands over.
struct ImagePickerMediaInfo {
  // The picture as saved; null for a video or a file that no longer decodes.
  ImagePtr originalImage;
  PhotoItem item;
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerController(ImagePickerController& picker, const ImagePickerMediaInfo& info) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public ViewController {
 public:
  // Reads the items of `library`; none: the UI context's.
  explicit ImagePickerController(PhotoLibrary* library = nullptr);
  std::string className() const override { return "UIImagePickerController"; }

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  // Held weakly: a delegate that has gone hears nothing.
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The items shown, as of the presentation (or now, before it).
  std::vector<PhotoItem> items() const;

  // The person's side. False, and nothing happens, for an index outside the
  // items or a picker not on screen.
  bool pick(std::size_t index);
  bool cancel();

  // The picker on screen, if any: what a person would be looking at.
  static std::shared_ptr<ImagePickerController> presentedPicker();

  std::string presentationEvent(bool animated) const override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  PhotoLibrary* library_;
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  bool onScreen_ = false;
};

}  // namespace qvb::ui
