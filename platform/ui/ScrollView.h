#pragma once
// A headless scroll view. The content offset is the bounds' origin, so
// subviews placed in content coordinates move with it. Nothing scrolls by
// itself: setContentOffset() and the test drivers stand for the finger and
// the platform, and call the delegate as the platform would; a subclass
// that a platform drives (a web view's, following its page) uses the
// protected members below. A refresh
// header, when set, sits just above the content (a subview at y = -height).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/View.h"

namespace qvb::ui {

class ScrollView;

// Scroll events; every member does nothing unless overridden.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // After every change of the content offset.
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  // Zooming: the subview that zooms (none: the scroll view does not zoom),
  // and what follows every change of the zoom scale.
  virtual View* viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView& scrollView) {}
};

// How safe-area insets are added to the content inset.
enum class ContentInsetAdjustmentBehavior { Automatic, ScrollableAxes, Never, Always };

class ScrollView : public View {
 public:
  using View::View;
  std::string className() const override { return "UIScrollView"; }

  Point contentOffset() const { return bounds().origin; }
  // Calls the delegate's scrollViewDidScroll when the offset changes; the
  // same offset again is no change. An animated change lands at once, as
  // every headless animation does.
  void setContentOffset(Point offset, bool animated = false);
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
  ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return insetAdjustment_; }
  void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) { insetAdjustment_ = b; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  // Paging: a lifted finger leaves the content at the page (a multiple of
  // the scroll view's size) nearest to where it was let go, within range.
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool e) { pagingEnabled_ = e; }
  // How fast a flung scroll slows down: the platform's normal rate, or fast.
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  // Non-owning; a delegate that has gone is skipped.
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The pull-to-refresh header: placed above the content, as wide as the
  // scroll view. Setting another (or null) takes the old one away.
  const std::shared_ptr<View>& refreshHeader() const { return refreshHeader_; }
  void setRefreshHeader(std::shared_ptr<View> header);

  // The offsets a drag may reach: from -inset.top (and -inset.left) to the
  // content's far edge plus the inset, never below the near edge.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  // Zoom. The delegate's zooming view is scaled by the zoom scale (its
  // transform), placed at the content's origin, and the content size becomes
  // its scaled size; then the delegate hears scrollViewDidZoom. Without a
  // zooming view, or at the same scale, nothing changes. Scales are clamped to the minimum and
  // maximum; an animated change lands at once.
  double minimumZoomScale() const { return minimumZoom_; }
  void setMinimumZoomScale(double s) { minimumZoom_ = s; }
  double maximumZoomScale() const { return maximumZoom_; }
  void setMaximumZoomScale(double s) { maximumZoom_ = s; }
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zooming view's own coordinates) fills the
  // scroll view as far as the maximum allows, centred on it where the
  // content reaches.
  void zoomToRect(const Rect& rect, bool animated);

  // ---- Test drivers: the platform's side of a drag ----
  // The finger lands with the content at `from` (placed without an event),
  // moves it to `to` and lifts: willBeginDragging, didScroll (when it
  // moved), didEndDragging(decelerate), then, when it decelerates,
  // didEndDecelerating. Without bounces `to` stays within the content's
  // range. Nothing happens while scrolling is disabled.
  void testDrag(Point from, Point to, bool decelerate = false);
  // The same in steps: one didScroll per point of `path` after `from`.
  void testDragAlong(Point from, const std::vector<Point>& path, bool decelerate = false);

  void layoutSubviews() override;

 protected:
  // The platform's side of a drag: willBeginDragging, then (after the
  // moves) didEndDragging and, when it decelerates, didEndDecelerating
  // from endDecelerating().
  void beginDragging();
  void endDragging(bool decelerate);
  void endDecelerating();
  // After every change of the content offset, before the delegate hears of
  // it; a subclass follows the change to what it shows.
  virtual void contentOffsetDidChange() {}

 private:
  Point clampedForDrag(Point p) const;
  Point nearestPage(Point p) const;
  void placeRefreshHeader();

  Size contentSize_;
  EdgeInsets contentInset_;
  ContentInsetAdjustmentBehavior insetAdjustment_ = ContentInsetAdjustmentBehavior::Automatic;
  bool bounces_ = true;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  double decelerationRate_ = kDecelerationRateNormal;
  double minimumZoom_ = 1, maximumZoom_ = 1, zoomScale_ = 1;
  bool dragging_ = false;
  bool decelerating_ = false;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<View> refreshHeader_;
};

}  // namespace qvb::ui
