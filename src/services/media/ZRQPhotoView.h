#pragma once
// One zooming picture of the photo browser: a scroll view holding the image
// view (zoom 1 to 3, a double tap zooms in around the tap or back out), the
// loading ring while the picture loads and a reload button when it failed.
// Main thread only.

#include <memory>

#include "services/media/ZRQPhoto.h"
#include "services/media/ZRQProgressView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

namespace qvb {

class ZRQPhotoView;

// Every member does nothing unless overridden.
class ZRQPhotoViewDelegate {
 public:
  virtual ~ZRQPhotoViewDelegate() = default;
  virtual void photoViewWillShowPhoto(ZRQPhotoView& view, const ZRQPhotoPtr& photo) {}
  virtual void photoViewDidHidden(ZRQPhotoView& view) {}
};

class ZRQPhotoView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kRingSize = 60;
  static constexpr double kMaximumZoom = 3;
  // The reload button's title.
  static constexpr const char* kReloadTitle = "重新加载";

  // Needs a shared owner before setPhoto.
  static std::shared_ptr<ZRQPhotoView> make(ui::Rect frame);
  std::string className() const override { return "ZRQPhotoView"; }

  std::shared_ptr<ZRQPhoto> photo() const { return photo_.lock(); }
  // Shows a photo: its address through the image library (the ring unless
  // the picture is on disk), or its image. Null shows nothing.
  void setPhoto(const std::shared_ptr<ZRQPhoto>& photo);
  // The reload button's action: the same photo again.
  void clickFail();
  // Back to the smallest zoom; the next layout fits the picture again.
  void clearZoomScale();
  // A view's bounds in the scroll view's coordinates.
  ui::Rect convertRect(const ui::View& view) const;

  std::shared_ptr<ZRQPhotoViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZRQPhotoViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The parts, while the view holds them (none after it left its superview).
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
  std::shared_ptr<ZRQProgressView> progressView() const { return progressView_.lock(); }
  std::shared_ptr<ui::Button> failButton() const { return failButton_.lock(); }
  std::shared_ptr<ui::TapGestureRecognizer> doubleTap() const { return doubleTap_.lock(); }

  void layoutSubviews() override;
  ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
  void scrollViewDidZoom(ui::ScrollView& scrollView) override;

 protected:
  void didMoveToSuperview() override;

 private:
  explicit ZRQPhotoView(ui::Rect frame);
  void build();
  void adjustImageViewFrame();
  void centre();
  void doubleTapped(ui::GestureRecognizer& recognizer);
  void loaded(const ui::ImagePtr& image);

  std::weak_ptr<ui::ScrollView> scrollView_;
  std::weak_ptr<ui::ImageView> imageView_;
  std::weak_ptr<ZRQProgressView> progressView_;
  std::weak_ptr<ui::Button> failButton_;
  std::weak_ptr<ui::TapGestureRecognizer> doubleTap_;
  std::weak_ptr<ZRQPhoto> photo_;
  std::weak_ptr<ZRQPhotoViewDelegate> delegate_;
  // Each setPhoto starts a new load; answers of an older one are dropped.
  unsigned generation_ = 0;
  bool wasOnSuperview_ = false;
};

}  // namespace qvb
