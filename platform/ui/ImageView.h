/*
 * Keeps a still image, a highlighted image and a list of animation frames for a view, along with a
 * flag that says whether the frames are playing.
 */
#pragma once
// A view that shows an image, or a sequence of images when animating.

#include <vector>

#include "ui/Image.h"
#include "ui/View.h"

namespace qvb::ui {

class ImageView : public View {
 public:
  // Touches are off from construction in all three constructors; a caller that wants them turns
  // them on afterwards.
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }
  explicit ImageView(ImagePtr image) : image_(std::move(image)) {
    setUserInteractionEnabled(false);
    // The view takes the image's size at the origin, here only: setImage later leaves the frame as
    // it is.
    if (image_) setFrame({{0, 0}, image_->size()});
  }
  std::string className() const override { return "UIImageView"; }

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image) { image_ = std::move(image); }
  const ImagePtr& highlightedImage() const { return highlighted_; }
  void setHighlightedImage(ImagePtr image) { highlighted_ = std::move(image); }

  const std::vector<ImagePtr>& animationImages() const { return frames_; }
  void setAnimationImages(std::vector<ImagePtr> frames) { frames_ = std::move(frames); }
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double d) { duration_ = d; }
  // The flag depends on the frames held at the time of the call, so set them first; with none,
  // this also ends an animation.
  void startAnimating() { animating_ = !frames_.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

 private:
  ImagePtr image_;
  ImagePtr highlighted_;
  std::vector<ImagePtr> frames_;
  double duration_ = 0;
  bool animating_ = false;
};

}  // namespace qvb::ui
