#pragma once
// Gesture recognizers, headless. A test drives them through their states
// with the test*() calls of each kind, at points in the coordinates of the
// root of the recognizer's view tree (the window). The platform's checks run
// as on the phone: the touch must land (hit-test) on the recognizer's view or
// below it; the delegate is asked shouldReceiveTouch at touch down, then
// gestureRecognizerShouldBegin, then, for every other recognizer of the tree
// already under way, shouldRecognizeSimultaneously (either side's delegate
// may allow it). A refusal fails the gesture and fires no target.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace qvb::ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
const char* gestureStateName(GestureState s);

struct Touch {
  Point location;        // root coordinates
  View* view = nullptr;  // the view the touch landed on
};

// Every member has a default that answers as the platform does without one.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& other) { return false; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  struct Target {
    std::string action;  // the selector name, for code that reuses targets
    Action fn;
  };

  explicit GestureRecognizer(Action action = {}, std::string actionName = {});
  virtual ~GestureRecognizer() = default;
  virtual std::string className() const { return "UIGestureRecognizer"; }

  void addTarget(Action action, std::string actionName = {});
  void removeAllTargets() { targets_.clear(); }
  const std::vector<Target>& targets() const { return targets_; }

  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  // Disabling a gesture under way cancels it.
  void setEnabled(bool enabled);
  View* view() const { return view_; }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

  // The touch's location in `view`'s coordinates (root coordinates for none).
  Point locationInView(const View* view) const;

  // Cancels a gesture under way, as when the system takes the touch.
  void testCancel();

 protected:
  // Touch down at a root point and the begin checks; false when the gesture
  // failed (and then it stays Failed until the next touch).
  bool startTouch(Point location);
  bool underWay() const { return state_ == GestureState::Began || state_ == GestureState::Changed; }
  void setState(GestureState s);
  // Root vector -> vector in `view`'s coordinates, at the touch's start.
  Point vectorInView(Point rootVector, const View* view) const;
  Point rootVectorFrom(Point vector, const View* view) const;
  // Extra check of a kind before the delegate is asked (edge zones).
  virtual bool acceptsStart(Point location) const { return true; }

  Point startLocation_;
  Point location_;

 private:
  friend class View;
  bool canRecognizeWith(GestureRecognizer& other);
  View* root() const;

  std::vector<Target> targets_;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  View* view_ = nullptr;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

}  // namespace qvb::ui
