#pragma once
// A headless picture carousel: one picture view per address, side by side
// in a paging scroll view, loaded through the image loader. With more than
// one picture it scrolls to the next page every autoScrollTimeInterval
// seconds on the run loop's clock, from the last back to the first; a drag
// stops that until the finger lifts, then the nearest page is shown and the
// count starts again. The page dots follow the page shown and hide for a
// single picture. A tap on a picture reports its index. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/ImageLoader.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace qvb::ui {

class CycleScrollView : public View {
 public:
  using Tap = std::function<void(std::size_t index)>;
  CycleScrollView();
  ~CycleScrollView() override;
  std::string className() const override { return "CycleScrollView"; }

  // Replaces the pictures and shows the first.
  void setImageURLStringsGroup(std::vector<std::string> urls);
  const std::vector<std::string>& imageURLStringsGroup() const { return urls_; }
  const std::vector<std::shared_ptr<ImageView>>& imageViews() const { return views_; }
  void setPlaceholderImage(ImagePtr image) { placeholder_ = std::move(image); }
  // Limits for the pictures set after this; the loader's own by default.
  void setImageLimits(ImageLoader::Limits limits) { limits_ = limits; }
  // Called for a tap on a picture.
  void setDidSelectItem(Tap tap) { tap_ = std::move(tap); }

  // On by default, every 2 seconds.
  bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on);
  double autoScrollTimeInterval() const { return interval_; }
  void setAutoScrollTimeInterval(double seconds);

  std::size_t currentIndex() const { return index_; }
  // The page dots: hidden for fewer than two pictures.
  bool pageControlHidden() const { return views_.size() < 2; }
  const std::shared_ptr<ScrollView>& mainView() const { return scroll_; }
  // Shows page `index` (ignored past the end).
  void scrollToIndex(std::size_t index, bool animated = true);

  // ---- Test drivers: a finger ----
  // Taps picture `index` (ignored past the end).
  void testTapItem(std::size_t index);
  void testDragBegan();
  // Lifts at horizontal content offset `offsetX`: the nearest page shows.
  void testDragEnded(double offsetX);

  void layoutSubviews() override;

 private:
  void restartTimer();
  void stopTimer();

  std::shared_ptr<ScrollView> scroll_;
  std::vector<std::string> urls_;
  std::vector<std::shared_ptr<ImageView>> views_;
  ImagePtr placeholder_;
  std::optional<ImageLoader::Limits> limits_;
  Tap tap_;
  bool autoScroll_ = true;
  bool dragging_ = false;
  double interval_ = 2;
  std::size_t index_ = 0;
  fnd::RunLoop* loop_ = nullptr;
  fnd::RunLoop::TimerId timer_ = 0;
};

}  // namespace qvb::ui
