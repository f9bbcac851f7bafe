#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/TraceText.h"

namespace qvb::ui {

void ScrollView::setContentOffset(Point offset, bool /*animated*/) {
  if (std::isnan(offset.x) || std::isnan(offset.y)) return;
  if (offset == contentOffset()) return;
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  contentOffsetDidChange();
  // The delegate may move the offset again from inside; it is read afresh.
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::beginDragging() {
  dragging_ = true;
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::endDragging(bool decelerate) {
  dragging_ = false;
  decelerating_ = decelerate;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
}

void ScrollView::endDecelerating() {
  if (!decelerating_) return;
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::setRefreshHeader(std::shared_ptr<View> header) {
  if (header == refreshHeader_) return;
  if (refreshHeader_ && refreshHeader_->superview() == this) refreshHeader_->removeFromSuperview();
  refreshHeader_ = std::move(header);
  if (!refreshHeader_) return;
  addSubview(refreshHeader_);
  placeRefreshHeader();
}

void ScrollView::placeRefreshHeader() {
  if (!refreshHeader_) return;
  double h = refreshHeader_->height();
  refreshHeader_->setFrame(Rect(0, -h, width(), h));
}

void ScrollView::setZoomScale(double scale, bool /*animated*/) {
  if (std::isnan(scale)) return;
  auto d = delegate();
  View* zooming = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!zooming) return;
  // Keep this view alive while its delegate runs.
  auto self = weak_from_this().lock();
  double clamped = std::clamp(scale, minimumZoom_, std::max(minimumZoom_, maximumZoom_));
  if (clamped == zoomScale_) return;
  zoomScale_ = clamped;
  // A named scroll view's zoom is what a person sees change.
  if (!traceName().empty()) fnd::trace("view " + traceName() + " zoom=" + traceNumber(zoomScale_));
  zooming->setTransform(Transform::scale(zoomScale_, zoomScale_));
  Rect f = zooming->frame();
  f.origin = {0, 0};
  zooming->setFrame(f);
  contentSize_ = f.size;
  d->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.isEmpty()) return;
  setZoomScale(std::min(width() / rect.width(), height() / rect.height()), animated);
  Point centre{rect.midX() * zoomScale_, rect.midY() * zoomScale_};
  Point max = maximumContentOffset(), min = minimumContentOffset();
  setContentOffset(
      {std::clamp(centre.x - width() / 2, min.x, max.x), std::clamp(centre.y - height() / 2, min.y, max.y)});
}

void ScrollView::layoutSubviews() { placeRefreshHeader(); }

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  return {std::max(min.x, contentSize_.width + contentInset_.right - width()),
          std::max(min.y, contentSize_.height + contentInset_.bottom - height())};
}

Point ScrollView::clampedForDrag(Point p) const {
  if (bounces_) return p;
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

void ScrollView::testDrag(Point from, Point to, bool decelerate) { testDragAlong(from, {to}, decelerate); }

namespace {

bool scrollsAlong(const ScrollView& view, bool horizontal) {
  Point min = view.minimumContentOffset(), max = view.maximumContentOffset();
  // A pull-down header makes a list take vertical pans however short it is.
  return horizontal ? max.x > min.x : (max.y > min.y || view.refreshHeader() != nullptr);
}

// A finger moving along an axis a scroll view cannot scroll (its content no
// larger than itself that way, as a picture at its smallest zoom) moves the
// nearest enclosing scroll view that can, as nested scroll views share one
// pan.
ScrollView* panTaker(ScrollView& view, Point delta) {
  if (delta.x == 0 && delta.y == 0) return &view;
  const bool horizontal = std::abs(delta.x) >= std::abs(delta.y);
  if (scrollsAlong(view, horizontal)) return &view;
  for (View* v = view.superview(); v; v = v->superview())
    if (auto* outer = dynamic_cast<ScrollView*>(v);
        outer && outer->isScrollEnabled() && scrollsAlong(*outer, horizontal))
      return outer;
  return &view;
}

}  // namespace

void ScrollView::testDragAlong(Point from, const std::vector<Point>& path, bool decelerate) {
  if (!scrollEnabled_) return;
  ScrollView* outer = path.empty() ? this : panTaker(*this, {path.back().x - from.x, path.back().y - from.y});
  if (outer != this) {
    // The finger's moves, from where the outer content stands.
    const Point start = outer->contentOffset();
    std::vector<Point> moved;
    moved.reserve(path.size());
    for (Point p : path) moved.push_back({start.x + p.x - from.x, start.y + p.y - from.y});
    outer->testDragAlong(start, moved, decelerate);
    return;
  }
  // Keep this view alive while its delegate runs.
  auto self = weak_from_this().lock();
  Rect b = bounds();
  b.origin = from;
  setBounds(b);
  beginDragging();
  for (Point p : path) setContentOffset(clampedForDrag(p));
  if (!pagingEnabled_) {
    endDragging(decelerate);
    endDecelerating();
    return;
  }
  Point page = nearestPage(contentOffset());
  endDragging(decelerate || page != contentOffset());
  setContentOffset(page);
  endDecelerating();
}

Point ScrollView::nearestPage(Point p) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  auto snap = [](double at, double size, double low, double high) {
    double page = size > 0 ? std::round(at / size) * size : at;
    return std::clamp(page, low, std::max(low, high));
  };
  return {snap(p.x, width(), min.x, max.x), snap(p.y, height(), min.y, max.y)};
}

}  // namespace qvb::ui
