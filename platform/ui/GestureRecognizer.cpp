/*
 * Runs a touch through the checks that decide whether a gesture may start, and tells its targets
 * about later state changes. startTouch resets the recognizer, hit-tests from the root of the view
 * tree, asks the delegate and then weighs the other recognizers under way. A refusal writes state_
 * directly, whereas setState is the path that calls targets. Locations are held in root
 * coordinates and converted to a view's own on request.
 */
#include "ui/GestureRecognizer.h"

#include "ui/View.h"

namespace qvb::ui {

const char* gestureStateName(GestureState s) {
  switch (s) {
    case GestureState::Possible:
      return "possible";
    case GestureState::Began:
      return "began";
    case GestureState::Changed:
      return "changed";
    case GestureState::Ended:
      return "ended";
    case GestureState::Cancelled:
      return "cancelled";
    case GestureState::Failed:
      return "failed";
  }
  return "?";
}

namespace {

// Walks the subtree depth first. The result holds shared pointers, so a recognizer stays alive
// while delegates are asked about it, even if one of them removes its view.
void collectActive(View& v, GestureRecognizer* self, std::vector<std::shared_ptr<GestureRecognizer>>& out) {
  for (auto& r : v.gestureRecognizers())
    if (r.get() != self && (r->state() == GestureState::Began || r->state() == GestureState::Changed))
      out.push_back(r);
  for (auto& s : v.subviews()) collectActive(*s, self, out);
}

}  // namespace

GestureRecognizer::GestureRecognizer(Action action, std::string actionName) {
  if (action) addTarget(std::move(action), std::move(actionName));
}

void GestureRecognizer::addTarget(Action action, std::string actionName) {
  if (action) targets_.push_back({std::move(actionName), std::move(action)});
}

// The flag changes before the cancel is sent, so a target called by it already sees the recognizer
// disabled.
void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && underWay()) setState(GestureState::Cancelled);
}

View* GestureRecognizer::root() const {
  View* r = view_;
  while (r && r->superview()) r = r->superview();
  return r;
}

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertPointFrom(location_, nullptr) : location_;
}

// Converts both ends of the vector and subtracts them, so the offset between the two coordinate
// systems cancels out and just the direction and length remain.
Point GestureRecognizer::vectorInView(Point v, const View* view) const {
  if (!view) return v;
  Point a = view->convertPointFrom(startLocation_, nullptr);
  Point b = view->convertPointFrom({startLocation_.x + v.x, startLocation_.y + v.y}, nullptr);
  return {b.x - a.x, b.y - a.y};
}

// The reverse of vectorInView: the vector is added to the start point in the view's coordinates,
// and both ends are then taken back to the root.
Point GestureRecognizer::rootVectorFrom(Point v, const View* view) const {
  if (!view) return v;
  Point a = view->convertPointFrom(startLocation_, nullptr);
  Point ra = view->convertPointTo(a, nullptr);
  Point rb = view->convertPointTo({a.x + v.x, a.y + v.y}, nullptr);
  return {rb.x - ra.x, rb.y - ra.y};
}

// One yes is enough, so the other side's delegate is not asked once ours has agreed. Each delegate
// gets its own recognizer as the first argument.
bool GestureRecognizer::canRecognizeWith(GestureRecognizer& other) {
  auto mine = delegate();
  if (mine && mine->shouldRecognizeSimultaneously(*this, other)) return true;
  auto theirs = other.delegate();
  return theirs && theirs->shouldRecognizeSimultaneously(other, *this);
}

bool GestureRecognizer::startTouch(Point location) {
  // A gesture left unfinished is cancelled first, so its targets hear an end before the locations
  // are overwritten.
  if (underWay()) setState(GestureState::Cancelled);
  state_ = GestureState::Possible;
  startLocation_ = location_ = location;
  View* top = root();
  if (!enabled_ || !top) {
    state_ = GestureState::Failed;
    return false;
  }
  View* hit = top->hitTest(location);
  if (!hit || !hit->isDescendantOf(view_) || !acceptsStart(location)) {
    state_ = GestureState::Failed;
    return false;
  }
  // Keep the delegate alive while it is asked.
  auto d = delegate();
  if (d && !d->shouldReceiveTouch(*this, Touch{location, hit})) {
    state_ = GestureState::Failed;
    return false;
  }
  if (d && !d->gestureRecognizerShouldBegin(*this)) {
    state_ = GestureState::Failed;
    return false;
  }
  std::vector<std::shared_ptr<GestureRecognizer>> active;
  // The list is complete before any delegate is asked about it, so changes to the view tree made
  // by an answer do not disturb the loop.
  collectActive(*top, this, active);
  for (auto& other : active) {
    if (!canRecognizeWith(*other)) {
      state_ = GestureState::Failed;
      return false;
    }
  }
  return true;
}

void GestureRecognizer::setState(GestureState s) {
  // Stored before the targets run, because they read state() to learn what happened.
  state_ = s;
  if (s == GestureState::Failed || s == GestureState::Possible) return;
  // A target may drop the last owner of this recognizer (removing its view).
  auto self = weak_from_this().lock();
  // A copy, since a target may add or remove targets while the loop runs; such changes count from
  // the next state change on.
  auto targets = targets_;
  for (auto& t : targets) t.fn(*this);
}

void GestureRecognizer::testCancel() {
  if (underWay()) setState(GestureState::Cancelled);
}

}  // namespace qvb::ui
