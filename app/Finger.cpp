#include "app/Finger.h"

#include <cmath>
#include <utility>

#include "ui/Application.h"
#include "ui/CollectionView.h"
#include "ui/Control.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace qvb::app {

namespace {

// The touched view and every view above it, the touched one first.
std::vector<ui::View*> chainFrom(ui::View* view) {
  std::vector<ui::View*> chain;
  for (ui::View* v = view; v; v = v->superview()) chain.push_back(v);
  return chain;
}

// The item of a list under `point` (window coordinates), tapped as the
// platform does: true when there was one.
bool selectItemAt(ui::View& view, ui::Point point) {
  const ui::Point local = view.convertPointFrom(point, nullptr);
  if (auto* collection = dynamic_cast<ui::CollectionView*>(&view)) {
    for (const auto& path : collection->indexPathsForVisibleItems())
      if (collection->frameForItemAtIndexPath(path).contains(local)) {
        collection->testSelectItem(path);
        return true;
      }
  } else if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
    for (const auto& path : table->indexPathsForVisibleRows())
      if (table->rectForRowAtIndexPath(path).contains(local)) {
        table->testSelectRow(path);
        return true;
      }
  }
  return false;
}

}  // namespace

ui::View& reachable(ui::Window& window) {
  auto top = window.topViewController();
  if (top && top != window.rootViewController() && top->isViewLoaded() && top->view()->window() == &window)
    return *top->view();
  return window;
}

Landing landingAt(ui::Application& app, ui::Point screenPoint) {
  for (const auto& window : app.windowsFrontToBack()) {
    if (!window->isVisible()) continue;
    const ui::Point origin = window->frame().origin;
    const ui::Point point{screenPoint.x - origin.x, screenPoint.y - origin.y};
    ui::View& area = reachable(*window);
    if (ui::View* hit = area.hitTest(area.convertPointFrom(point, nullptr))) return {window, hit, point};
  }
  return {};
}

bool tapAt(const Landing& landing, int taps, const PageTap& pageTap) {
  if (!landing.view) return false;
  // What the tap sets going may take the touched views off screen.
  auto held = landing.view->shared_from_this();
  const auto chain = chainFrom(landing.view);
  ui::Control* control = nullptr;
  for (ui::View* view : chain) {
    const auto recognizers = view->gestureRecognizers();
    for (const auto& recognizer : recognizers) {
      auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer);
      if (tap && tap->isEnabled() && tap->numberOfTapsRequired() == taps && tap->testTap(landing.point))
        return true;
    }
    if ((control = dynamic_cast<ui::Control*>(view))) break;
  }
  if (control) {
    if (!control->isEnabled()) return false;
    for (int i = 0; i < taps; ++i) control->tap();
    return true;
  }
  for (ui::View* view : chain) {
    if (selectItemAt(*view, landing.point)) return true;
    if (auto* web = dynamic_cast<web::WebView*>(view)) {
      if (!pageTap) return false;
      pageTap(*web, web->convertPointFrom(landing.point, nullptr), taps);
      return true;
    }
  }
  return false;
}

Pan::Pan(Landing landing) : landing_(std::move(landing)) {}

Pan::~Pan() {
  // A pan never lifted is cancelled, as when the system takes the touch.
  for (const auto& pan : pans_) pan->testCancel();
}

void Pan::begin(ui::Point translation, ui::Point velocity) {
  begun_ = true;
  if (!landing_.view) return;
  auto held = landing_.view->shared_from_this();
  const bool across = std::fabs(translation.x) > std::fabs(translation.y);
  for (ui::View* view : chainFrom(landing_.view)) {
    const auto recognizers = view->gestureRecognizers();
    for (const auto& recognizer : recognizers) {
      auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizer);
      if (pan && pan->isEnabled() && pan->testBegin(landing_.point, translation, velocity))
        pans_.push_back(pan);
    }
    auto* scroll = dynamic_cast<ui::ScrollView*>(view);
    if (!pans_.empty() || !scroll || !scroll->isScrollEnabled()) continue;
    // A scroll view moves along the axes its content overflows, and up and
    // down also when it bounces (a list shorter than the screen).
    const ui::Point min = scroll->minimumContentOffset(), max = scroll->maximumContentOffset();
    const bool canX = max.x > min.x;
    const bool canY = max.y > min.y || (scroll->bounces() && !canX);
    if (across ? !canX : !canY) continue;
    scroll_ = std::static_pointer_cast<ui::ScrollView>(scroll->shared_from_this());
    scrollStart_ = scroll->contentOffset();
    scrollX_ = canX;
    scrollY_ = canY;
    moveTo({landing_.point.x + translation.x, landing_.point.y + translation.y}, velocity);
    // The scroll view's own pan runs alone.
    return;
  }
}

// The content follows the finger along the axes it scrolls on.
ui::Point Pan::offsetAt(ui::Point t) const {
  return {scrollX_ ? scrollStart_.x - t.x : scrollStart_.x, scrollY_ ? scrollStart_.y - t.y : scrollStart_.y};
}

void Pan::moveTo(ui::Point location, ui::Point velocity) {
  const ui::Point t{location.x - landing_.point.x, location.y - landing_.point.y};
  if (!begun_) return begin(t, velocity);
  for (const auto& pan : pans_) pan->testChange(t, velocity);
  if (scroll_) scrollPath_.push_back(offsetAt(t));
}

void Pan::lift(ui::Point location, ui::Point velocity) {
  const ui::Point t{location.x - landing_.point.x, location.y - landing_.point.y};
  if (!begun_) begin(t, velocity);
  auto pans = std::move(pans_);
  pans_.clear();
  for (const auto& pan : pans) pan->testEnd(t, velocity);
  if (!scroll_) return;
  scrollPath_.push_back(offsetAt(t));
  // The platform's drag runs its steps now, from where the finger landed.
  auto scroll = std::move(scroll_);
  scroll->testDragAlong(scrollStart_, scrollPath_);
}

}  // namespace qvb::app
