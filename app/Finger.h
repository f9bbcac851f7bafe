#pragma once
// A person's finger on the screen, delivered as the platform delivers it:
// the touch is hit-tested from the front-most window that has something
// under it, and what lies under it, from the deepest view out, takes it.
//
// A tap: a tap recognizer of the touched view or one above it (one that
// needs as many taps), unless a control lies between them (a button beats
// its superviews' taps); then the control; then the item or row of the
// deepest list under the finger; then a web view, whose page gets a real
// click (a user's gesture). A pan: the pan recognizers from the touched view
// out, each asked to begin once the finger has first moved (the platform's
// begin checks decide which may run together), else the deepest scroll view
// that can move the way the finger goes, dragged along the finger's path
// when it lifts.
//
// Points are in the coordinates of the window; windows fill the screen.
// Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace qvb::ui {
class Application;
class PanGestureRecognizer;
class ScrollView;
class View;
class Window;
}  // namespace qvb::ui
namespace qvb::web {
class WebView;
}

namespace qvb::app {

// The part of a window a finger can reach: what its top controller shows
// when something is presented, else the whole window.
ui::View& reachable(ui::Window& window);

// The front-most window with something touchable at `point` (screen
// points), and the view hit there; none when the touch lands on nothing.
struct Landing {
  std::shared_ptr<ui::Window> window;
  ui::View* view = nullptr;
  ui::Point point;  // in the window's coordinates
};
Landing landingAt(ui::Application& app, ui::Point screenPoint);

// How a web view's page gets a person's taps at a point of the web view:
// the engine's pointer clicks (a user's gesture for the page). Only the app
// knows the engine, so it hands this in.
using PageTap = std::function<void(web::WebView& webView, ui::Point point, int taps)>;

// `taps` quick taps (1 or 2) at the landing; false when nothing there takes
// them (the touch lands on a view that does nothing with it, or on a page
// with no `pageTap`).
bool tapAt(const Landing& landing, int taps, const PageTap& pageTap = {});

// A finger put down at a landing and moved: begins at the first move.
class Pan {
 public:
  explicit Pan(Landing landing);
  ~Pan();
  Pan(const Pan&) = delete;
  Pan& operator=(const Pan&) = delete;

  // The finger is at `location` (window coordinates), moving at `velocity`
  // points a second; the first move decides who takes the pan.
  void moveTo(ui::Point location, ui::Point velocity);
  // The finger lifts at `location`.
  void lift(ui::Point location, ui::Point velocity);
  // Whether anything took the pan (known after the first move).
  bool taken() const { return !pans_.empty() || scroll_; }

 private:
  void begin(ui::Point translation, ui::Point velocity);
  ui::Point offsetAt(ui::Point translation) const;

  Landing landing_;
  bool begun_ = false;
  std::vector<std::shared_ptr<ui::PanGestureRecognizer>> pans_;
  std::shared_ptr<ui::ScrollView> scroll_;
  ui::Point scrollStart_;
  std::vector<ui::Point> scrollPath_;
  bool scrollX_ = false, scrollY_ = false;
};

}  // namespace qvb::app
