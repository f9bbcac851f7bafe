#pragma once
// One page of the photo browser: a photo view for one photo, which it holds
// weakly (the pager holds the list). Main thread only.

#include <memory>

#include "services/media/ZRQPhotoView.h"
#include "ui/ViewController.h"

namespace qvb {

class ZRQPhotoViewerController;

// Every member does nothing unless overridden.
class ZRQPhotoViewerControllerDelegate {
 public:
  virtual ~ZRQPhotoViewerControllerDelegate() = default;
  virtual void viewerControllerWillShowPhoto(ZRQPhotoViewerController& viewer, const ZRQPhotoPtr& photo) {}
};

class ZRQPhotoViewerController : public ui::ViewController, public ZRQPhotoViewDelegate {
 public:
  static std::shared_ptr<ZRQPhotoViewerController> viewerController(
      const ZRQPhotoPtr& photo, std::weak_ptr<ZRQPhotoViewerControllerDelegate> delegate);
  ZRQPhotoViewerController(const ZRQPhotoPtr& photo,
                           std::weak_ptr<ZRQPhotoViewerControllerDelegate> delegate);
  std::string className() const override { return "ZRQPhotoViewerController"; }

  ZRQPhotoPtr photo() const { return photo_.lock(); }
  const std::shared_ptr<ZRQPhotoView>& photoView() { return photoView_; }
  void clearZoomScale();

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void photoViewWillShowPhoto(ZRQPhotoView& view, const ZRQPhotoPtr& photo) override;

 private:
  std::weak_ptr<ZRQPhoto> photo_;
  std::shared_ptr<ZRQPhotoView> photoView_;
  std::weak_ptr<ZRQPhotoViewerControllerDelegate> aDelegate_;
};

}  // namespace qvb
