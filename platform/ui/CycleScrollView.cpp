/*
 * Shows a list of pictures as pages as wide as the view, with index_ as the one record of the page
 * shown. Timer ticks and finished drags go through scrollToIndex(), which sets index_ and then
 * moves the offset, while layoutSubviews() derives frames and offset from index_ again. The timer
 * fires once and is armed anew after each tick, drag or change of pictures or settings.
 */
#include "ui/CycleScrollView.h"

#include <cmath>

#include "ui/TapGestureRecognizer.h"
#include "ui/UIContext.h"

namespace qvb::ui {

CycleScrollView::CycleScrollView() : scroll_(std::make_shared<ScrollView>()) {
  addSubview(scroll_);
  // A finger's tap reports the picture under it; the scroll view owns the
  // recognizer and this view owns the scroll view.
  scroll_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
      [this](GestureRecognizer& tap) {
        const double width = scroll_->width();
        if (width <= 0) return;
        const double at = std::floor(tap.locationInView(scroll_.get()).x / width);
        // A negative position is dropped before the cast, because converting a negative double to
        // an unsigned type is undefined.
        if (at >= 0) testTapItem(static_cast<std::size_t>(at));
      },
      "tapped:"));
}

CycleScrollView::~CycleScrollView() { stopTimer(); }

void CycleScrollView::setImageURLStringsGroup(std::vector<std::string> urls) {
  for (const auto& view : views_) view->removeFromSuperview();
  views_.clear();
  urls_ = std::move(urls);
  for (const auto& url : urls_) {
    auto view = std::make_shared<ImageView>();
    view->setClipsToBounds(true);
    scroll_->addSubview(view);
    views_.push_back(view);
    if (limits_)
      ImageLoader::shared().setImage(view, url, *limits_, placeholder_);
    else
      ImageLoader::shared().setImage(view, url, placeholder_);
  }
  // Must come before the layout below, which sets the scroll offset from index_.
  index_ = 0;
  setNeedsLayout();
  layoutSubviews();
  restartTimer();
}

void CycleScrollView::setAutoScroll(bool on) {
  autoScroll_ = on;
  restartTimer();
}

void CycleScrollView::setAutoScrollTimeInterval(double seconds) {
  interval_ = seconds;
  restartTimer();
}

void CycleScrollView::scrollToIndex(std::size_t index, bool animated) {
  if (index >= views_.size()) return;
  index_ = index;
  scroll_->setContentOffset({bounds().width() * static_cast<double>(index), 0}, animated);
}

void CycleScrollView::stopTimer() {
  if (loop_ && timer_) loop_->cancel(timer_);
  timer_ = 0;
}

void CycleScrollView::restartTimer() {
  // Cancelling first keeps at most one timer pending, however often the setters call this.
  stopTimer();
  // Written as !(interval_ > 0) so that NaN is refused along with zero and negative values.
  if (!autoScroll_ || dragging_ || views_.size() < 2 || !(interval_ > 0)) return;
  auto* ui = UIContext::currentOrNull();
  if (!ui) return;
  loop_ = &ui->runLoop();
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = loop_->postAfter(interval_, [this, weak] {
    if (!weak.lock()) return;
    // This timer has already fired, so its id is cleared before restartTimer() would try to cancel
    // it.
    timer_ = 0;
    scrollToIndex((index_ + 1) % views_.size());
    restartTimer();
  });
}

void CycleScrollView::testTapItem(std::size_t index) {
  if (index < views_.size() && tap_) tap_(index);
}

void CycleScrollView::testDragBegan() {
  dragging_ = true;
  stopTimer();
}

void CycleScrollView::testDragEnded(double offsetX) {
  dragging_ = false;
  const double width = bounds().width();
  if (!views_.empty() && width > 0) {
    // With a width of 375 and three pictures, offset 600 rounds to page 2, 950 rounds to 3 and
    // wraps to 0, and -200 rounds to -1 and wraps to 2.
    const double page = std::round(offsetX / width);
    const double last = static_cast<double>(views_.size() - 1);
    // Past either end the loop goes round.
    std::size_t index = page > last ? 0 : page < 0 ? views_.size() - 1 : static_cast<std::size_t>(page);
    scrollToIndex(index);
  }
  restartTimer();
}

void CycleScrollView::layoutSubviews() {
  const Size size = bounds().size;
  scroll_->setFrame({0, 0, size.width, size.height});
  scroll_->setContentSize({size.width * static_cast<double>(views_.size()), size.height});
  for (std::size_t i = 0; i < views_.size(); ++i)
    views_[i]->setFrame({size.width * static_cast<double>(i), 0, size.width, size.height});
  // Keeps the same page across a resize: page 2 moves from offset 750 to 1334 when the width goes
  // from 375 to 667.
  scroll_->setContentOffset({size.width * static_cast<double>(index_), 0});
}

}  // namespace qvb::ui
