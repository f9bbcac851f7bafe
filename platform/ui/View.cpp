/*
 * Keeps a tree of views with their geometry, stacking order and visibility, and reports changes to
 * controllers and the trace log. Centre, bounds and transform are the stored state; the frame is
 * computed from them, and setFrame works back to them. Insertions go through attach, which, like
 * removeFromSuperview, relinks the tree and then hands the visibility before and after to
 * ViewController::viewMoved. Point conversion climbs to the root and down again, one superview
 * step at a time, and hitTest uses the same downward step. Resizing or inserting marks a view for
 * layout, which layoutIfNeeded works off from the top down.
 */
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/GestureRecognizer.h"
#include "ui/TraceText.h"
#include "ui/UIContext.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace qvb::ui {

namespace {

bool inVisibleWindow(const View* v) {
  Window* w = v ? v->window() : nullptr;
  return w && w->isVisible();
}

Rect boundingBox(const Point (&pts)[4]) {
  // Starting from the first point rather than from zero keeps boxes right that lie wholly on one
  // side of the origin.
  double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const auto& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string traceNumbers(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ',';
    out += traceNumber(v);
  }
  return out;
}

// A view with an accessibility identifier reports when a person could start
// or stop seeing it by hiding or showing; entering and leaving a visible
// window is reported by ViewController::viewMoved.
void traceShown(const View& v, bool shown) {
  if (v.accessibilityIdentifier().empty() || !inVisibleWindow(&v)) return;
  fnd::trace(std::string("view ") + (shown ? "shown " : "gone ") + v.accessibilityIdentifier());
}

}  // namespace

std::string traceNumber(double v) {
  char out[32];
  // Negative zero compares equal to 0 and is replaced, so the trace reads "0" and not "-0".
  std::snprintf(out, sizeof out, "%g", v == 0 ? 0.0 : v);
  return out;
}

View::View() = default;

View::View(Rect frame) { setFrame(frame); }

View::~View() {
  // Subviews and recognizers are shared and may outlive this view, so their raw back pointers are
  // cleared here.
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& r : recognizers_) r->view_ = nullptr;
}

// The transform acts about the centre, so the corners are taken relative to it and the centre is
// added last. Bounds of 100x50 centred at (50,25) and turned by 90 degrees give a box of 50x100 at
// (25,-25).
Rect View::frame() const {
  double w = bounds_.width(), h = bounds_.height();
  if (transform_.isIdentity()) return {center_.x - w / 2, center_.y - h / 2, w, h};
  Point corners[4] = {transform_.apply({-w / 2, -h / 2}), transform_.apply({w / 2, -h / 2}),
                      transform_.apply({-w / 2, h / 2}), transform_.apply({w / 2, h / 2})};
  Rect box = boundingBox(corners);
  return {box.x() + center_.x, box.y() + center_.y, box.width(), box.height()};
}

void View::setFrame(const Rect& f) {
  if (transform_.isIdentity()) {
    applyBounds({bounds_.origin, f.size});
    center_ = f.center();
    traceFrameChange();
    return;
  }
  Rect old = frame();
  Size size = bounds_.size;
  // Under a transform the size can only be changed by ratio. With a scale of 2, bounds 100 wide
  // show as 200; asking for 300 gives 100 * 300 / 200 = 150. A zero old extent has no ratio, so
  // that side keeps its size.
  if (old.width() != 0) size.width *= f.width() / old.width();
  if (old.height() != 0) size.height *= f.height() / old.height();
  applyBounds({bounds_.origin, size});
  // Resizing about the centre shifts the origin, so the frame is measured again and the centre
  // moved by the difference; this puts the origin exactly where it was asked for.
  Rect now = frame();
  center_.x += f.x() - now.x();
  center_.y += f.y() - now.y();
  traceFrameChange();
}

void View::setBounds(const Rect& b) {
  applyBounds(b);
  traceFrameChange();
}

void View::applyBounds(const Rect& b) {
  // Only a new size asks for layout; moving the bounds origin, as scrolling does, leaves the
  // subviews' frames valid.
  bool resized = b.size != bounds_.size;
  bounds_ = b;
  if (resized) setNeedsLayout();
}

void View::setCenter(Point c) {
  center_ = c;
  traceFrameChange();
}

void View::setTransform(const Transform& t) {
  transform_ = t;
  traceFrameChange();
}

void View::setHidden(bool h) {
  if (h != hidden_ && !traceName_.empty()) fnd::trace("view " + traceName_ + " hidden=" + (h ? "1" : "0"));
  // A window counts as its own window, so the superview test keeps a root window from being
  // reported here.
  if (h != hidden_ && superview_) traceShown(*this, !h);
  hidden_ = h;
}

void View::setBackgroundColor(const Color& c) {
  if (c != background_ && !traceName_.empty())
    fnd::trace("view " + traceName_ + " color=" + traceNumbers({c.red, c.green, c.blue, c.alpha}));
  background_ = c;
}

void View::setTraceName(std::string name) {
  traceName_ = std::move(name);
  // Records the present frame as the baseline, so naming a view traces nothing until its frame
  // differs from this one.
  tracedFrame_ = frame();
}

void View::traceFrameChange() {
  if (traceName_.empty()) return;
  Rect f = frame();
  // Compares with the last traced frame, so setting the same geometry again adds no line.
  if (f == tracedFrame_) return;
  tracedFrame_ = f;
  fnd::trace("view " + traceName_ + " frame=" + traceNumbers({f.x(), f.y(), f.width(), f.height()}));
}

void View::setX(double v) {
  Rect f = frame();
  f.origin.x = v;
  setFrame(f);
}
void View::setY(double v) {
  Rect f = frame();
  f.origin.y = v;
  setFrame(f);
}
// Goes through the frame, so the origin stays and the centre moves: a frame at x 10 widened from
// 100 to 200 takes its centre from 60 to 110.
void View::setWidth(double v) {
  Rect f = frame();
  f.size.width = v;
  setFrame(f);
}
void View::setHeight(double v) {
  Rect f = frame();
  f.size.height = v;
  setFrame(f);
}
void View::setSize(Size s) {
  Rect f = frame();
  f.size = s;
  setFrame(f);
}

void View::setAlpha(double a) {
  // clamp would pass NaN through, since comparisons with it are false; the old alpha is kept
  // instead.
  if (std::isnan(a)) return;
  alpha_ = std::clamp(a, 0.0, 1.0);
}

void View::setCornerRadius(double r) {
  layer_.cornerRadius = r;
  // This overrides an earlier setClipsToBounds: a radius of 0 turns clipping off even if it was
  // switched on separately.
  layer_.masksToBounds = r > 0;
}

View* View::hitTest(Point point) {
  if (hidden_ || alpha_ < 0.01 || !userInteraction_) return nullptr;
  // Tested before the subviews, so a subview reaching outside this view's bounds gets no touches
  // there.
  if (!pointInside(point)) return nullptr;
  // A copy: a subview's hitTest may not change the tree, but be safe.
  auto subs = subviews_;
  // Later subviews lie in front, so the search runs from the back of the list.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    // A subview scaled to nothing has no inverse to map the point with, so it is passed over.
    if (!(*it)->transform_.invertible()) continue;
    if (View* hit = (*it)->hitTest((*it)->fromSuperview(point))) return hit;
  }
  return this;
}

void View::attach(std::shared_ptr<View> view, std::size_t index) {
  // Refuses null, and a view that is this one or one of its ancestors, which would turn the tree
  // into a loop.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  // Must be read before the view is unlinked, or a move within a visible window would look like a
  // first appearance.
  bool wasVisible = inVisibleWindow(view.get());
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index was counted with the view still in the list, so it drops by one when the view came
    // from further back. In [A,B,C], moving A to index 2 erases it, inserts at 1 and gives
    // [B,A,C], still just below C.
    if (index > from && index > 0) --index;
  } else if (view->superview_) {
    auto& sibs = view->superview_->subviews_;
    sibs.erase(std::remove(sibs.begin(), sibs.end(), view), sibs.end());
  }
  index = std::min(index, subviews_.size());
  View* added = view.get();
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
  // Reordering under the same parent is not a move, so didMoveToSuperview is skipped.
  bool moved = added->superview_ != this;
  added->superview_ = this;
  if (moved) added->didMoveToSuperview();
  setNeedsLayout();
  ViewController::viewMoved(*added, wasVisible, inVisibleWindow(added));
}

// Adding a view that is already a subview brings it to the front.
void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attach(std::move(view), index); }

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == sibling; });
  // An unknown or null sibling is no error: the view goes in front instead.
  if (it == subviews_.end()) return addSubview(std::move(view));
  attach(std::move(view), static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == sibling; });
  if (it == subviews_.end()) return addSubview(std::move(view));
  attach(std::move(view), static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  // Rotating shifts the others down by one and keeps their order: bringing A forward in [A,B,C]
  // gives [B,C,A]. Neither layout nor a move is reported.
  std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  std::rotate(subviews_.begin(), it, it + 1);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // Visibility has to be taken while the superview chain to the window is still whole.
  bool wasVisible = inVisibleWindow(this);
  // Keep this view alive until the move is reported.
  std::shared_ptr<View> self;
  auto& sibs = parent->subviews_;
  auto it = std::find_if(sibs.begin(), sibs.end(), [&](const auto& s) { return s.get() == this; });
  if (it != sibs.end()) {
    self = *it;
    sibs.erase(it);
  }
  superview_ = nullptr;
  didMoveToSuperview();
  if (self) ViewController::viewMoved(*this, wasVisible, false);
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

// Searches depth first, the view before its subviews. Tags start at 0, so looking for 0 finds the
// first view left untagged.
View* View::viewWithTag(int t) {
  if (tag_ == t) return this;
  for (auto& s : subviews_)
    if (View* v = s->viewWithTag(t)) return v;
  return nullptr;
}

Window* View::window() const {
  for (const View* v = this; v; v = v->superview_)
    if (auto* w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
  return nullptr;
}

// Takes the point relative to the middle of the bounds, transforms it and adds the centre. With
// bounds 200x200 at origin (0,100), centre (100,100) and no transform, (0,100) becomes (-100,-100)
// and then (0,0), which is how a scrolled origin shifts the content.
Point View::toSuperview(Point p) const {
  Point local{p.x - bounds_.origin.x - bounds_.width() / 2, p.y - bounds_.origin.y - bounds_.height() / 2};
  Point t = transform_.apply(local);
  return {t.x + center_.x, t.y + center_.y};
}

// Undoes toSuperview in reverse order; the transform must be invertible for the result to mean
// anything.
Point View::fromSuperview(Point p) const {
  Point local = transform_.inverted().apply({p.x - center_.x, p.y - center_.y});
  return {local.x + bounds_.origin.x + bounds_.width() / 2,
          local.y + bounds_.origin.y + bounds_.height() / 2};
}

Point View::toRoot(Point p) const {
  // The root's own coordinates are its bounds' coordinates.
  for (const View* v = this; v->superview_; v = v->superview_) p = v->toSuperview(p);
  return p;
}

Point View::fromRoot(Point p) const {
  std::vector<const View*> chain;
  // The chain is gathered upwards but applied from the root down, because each step expects a
  // point in its superview's coordinates.
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

// Both views should share a root: the point is carried across in root coordinates without a check.
Point View::convertPointTo(Point p, const View* to) const {
  Point root = toRoot(p);
  return to ? to->fromRoot(root) : root;
}

Point View::convertPointFrom(Point p, const View* from) const {
  Point root = from ? from->toRoot(p) : p;
  return fromRoot(root);
}

// Under rotation the result is the box around the turned corners, so it can be larger than the
// rectangle: a 10x10 square at 45 degrees needs about 14.1 each way.
Rect View::convertRectTo(const Rect& r, const View* to) const {
  Point corners[4] = {convertPointTo({r.minX(), r.minY()}, to), convertPointTo({r.maxX(), r.minY()}, to),
                      convertPointTo({r.minX(), r.maxY()}, to), convertPointTo({r.maxX(), r.maxY()}, to)};
  return boundingBox(corners);
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  // Without a current context the flag is still set, and a later layoutIfNeeded honours it.
  if (auto* ctx = UIContext::currentOrNull()) ctx->scheduleLayout();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the callbacks, so a setNeedsLayout made during them survives and asks for
    // another pass.
    needsLayout_ = false;
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) controller_->viewDidLayoutSubviews();
  }
  // Copied after this view's own layout, so subviews it has just added are laid out too, while a
  // subview that changes the list does not upset the loop.
  auto subs = subviews_;
  for (auto& s : subs) s->layoutIfNeeded();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recognizer serves one view at a time, so it leaves its former view first.
  if (recognizer->view_ && recognizer->view_ != this)
    recognizer->view_->removeGestureRecognizer(recognizer.get());
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizer->view_ = this;
  recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  (*it)->view_ = nullptr;
  recognizers_.erase(it);
}

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  Animation::animate(duration, animations, std::move(completion));
}

}  // namespace qvb::ui
