#pragma once
// A headless picture carousel: one picture view per address, side by side
// across the view's width, loaded through the image loader; a tap on a
// picture reports its index. Scrolling and paging dots are not modelled.
// Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ImageView.h"
#include "ui/View.h"

namespace qvb::ui {

class CycleScrollView : public View {
 public:
  using Tap = std::function<void(std::size_t index)>;
  CycleScrollView() = default;
  std::string className() const override { return "CycleScrollView"; }

  // Replaces the pictures.
  void setImageURLStringsGroup(std::vector<std::string> urls);
  const std::vector<std::string>& imageURLStringsGroup() const { return urls_; }
  const std::vector<std::shared_ptr<ImageView>>& imageViews() const { return views_; }
  void setPlaceholderImage(ImagePtr image) { placeholder_ = std::move(image); }
  // Called for a tap on a picture.
  void setDidSelectItem(Tap tap) { tap_ = std::move(tap); }

  // ---- Test driver: a finger taps picture `index` (ignored past the end) ----
  void testTapItem(std::size_t index);

  void layoutSubviews() override;

 private:
  std::vector<std::string> urls_;
  std::vector<std::shared_ptr<ImageView>> views_;
  ImagePtr placeholder_;
  Tap tap_;
};

}  // namespace qvb::ui
