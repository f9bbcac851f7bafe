// The drawer: geometry, the menu hook, opening and closing by call and by pan.

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Log.h"
#include "foundation/Value.h"
#include "pages/LeftViewController.h"
#include "shell/SliderViewController.h"
#include "ui/Animation.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb {

namespace {

// Share of the screen width by which the content moves aside when the drawer is open: a width of
// 400 gives 264.
constexpr double kOpenShare = 0.66;

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Old devices draw no shadow: their machine number is below the limit.
bool machineTakesShadow(std::string machine) {
  // Dropping the comma joins the two numbers of the machine name: "iPhone3,1" reads as 31, below
  // 40, and gets no shadow, while "iPhone7,2" reads as 72 and does. A name with none of the
  // prefixes takes the shadow.
  machine.erase(std::remove(machine.begin(), machine.end(), ','), machine.end());
  struct Family {
    std::string_view prefix;
    long long below;
  };
  for (Family f : {Family{"iPhone", 40}, Family{"iPod", 40}, Family{"iPad", 25}}) {
    if (startsWith(machine, f.prefix) && fnd::integerText(machine.substr(f.prefix.size())) < f.below)
      return false;
  }
  return true;
}

}  // namespace

// ---- geometry and hook ----

void SliderViewController::applyDrawerGeometry(long sliderType, ui::Size screenSize) {
  const double w = screenSize.width, h = screenSize.height;
  LeftSContentOffset = kOpenShare * w;
  LeftContentViewSContentOffset = kOpenShare * w;
  if (sliderType == 1) {
    LeftSContentScale = 1;
  } else if (sliderType != 0) {
    // Any type other than 0 and 1 selects style 1, in which the content stays in place and only
    // the menu moves; the other methods test style before moving the content.
    style = 1;
    LeftSContentScale = 1;
    if (LeftVC) LeftVC->setStyle(1);
  } else {
    // Only type 0 shrinks the content: a height of 600 gives (600 - 150) / 600 = 0.75. A height of
    // zero keeps the full size instead of dividing by it.
    LeftSContentScale = h > 0 ? (h - 150) / h : 1;
  }
  // Whole points, in every style.
  if (LeftVC) LeftVC->setContenViewWidth(static_cast<long>(LeftSContentOffset));
  LeftSJudgeOffset = 80;
  // The hook holds the menu it was made for, so a new LeftVC needs this method run again;
  // otherwise the old menu keeps moving.
  if (LeftVC) changeLeftView = makeChangeLeftView(LeftVC);
}

SliderViewController::ChangeLeftView SliderViewController::makeChangeLeftView(
    const std::shared_ptr<LeftViewController>& menu) {
  // The container owns the hook, so the hook must not own the container.
  const SliderViewController* self = this;
  // The style and the closed offset are read at each call, not when the hook is made, so later
  // changes take effect. The hook must not be called after the container is gone.
  return [self, menu](double scale, double offset) {
    if (!menu) return;
    if (self->style == 1) {
      double closed = self->LeftContentViewSContentOffset;
      // The backdrop darkens as the menu slides in: with a closed offset of 264, offset -264 gives
      // alpha 0, -132 gives 0.25 and 0 gives 0.5.
      double alpha = closed > 0 ? (offset / closed + 1) * 0.5 : (offset >= 0 ? 0.5 : 0);
      menu->view()->setBackgroundColor(ui::Color::black().withAlpha(std::clamp(alpha, 0.0, 1.0)));
    }
    menu->contentView()->setTransform(ui::Transform::translation(offset, 0).scaled(scale, scale));
    menu->setContentViewX(offset);
  };
}

void SliderViewController::callHook(double scale, double offset) {
  if (changeLeftView) changeLeftView(scale, offset);
}

// ---- opening and closing ----

void SliderViewController::showLeftViewController() {
  if (showingLeft_) {
    closeSideBar();
    return;
  }
  if (!canShowLeft || !LeftVC || !contentView_) return;
  configureViewShadowWithDirection();
  showLeft(true);
  ui::View::animate(
      LeftSOpenDuration,
      [this] {
        if (style != 1) applyContentPosition(LeftSContentScale, LeftSContentOffset);
        // The cover over the content is made in the completion of the first opening; later
        // openings put the same view back at this point.
        if (mainCView_) contentView_->addSubview(mainCView_);
      },
      [weak = weak_from_this()](bool) {
        auto hold = weak.lock();
        if (!hold) return;
        auto* self = static_cast<SliderViewController*>(hold.get());
        if (self->contentTap_) self->contentTap_->setEnabled(true);
        self->showingLeft_ = true;
        fnd::trace("drawer open");
        if (self->MainVC && self->MainVC->isViewLoaded())
          self->MainVC->view()->setUserInteractionEnabled(false);
        if (!self->mainCView_) {
          self->mainCView_ = std::make_shared<ui::View>(self->contentView_->bounds());
          self->contentView_->addSubview(self->mainCView_);
        }
      });
}

// Closes the drawer and calls completion exactly when the content animation ends, or at once with
// true when there is no content view. The completion runs even if the container has gone by then;
// only the state changes are skipped.
void SliderViewController::closeSideBar(std::function<void(bool finished)> completion) {
  if (!contentView_) {
    if (completion) completion(true);
    return;
  }
  if (mainCView_) mainCView_->removeFromSuperview();
  ui::View::animate(
      LeftSCloseDuration,
      [this] {
        if (style != 1) applyContentPosition(1, 0);
      },
      [weak = weak_from_this(), completion = std::move(completion)](bool finished) {
        if (auto hold = weak.lock()) {
          auto* self = static_cast<SliderViewController*>(hold.get());
          if (self->contentTap_) self->contentTap_->setEnabled(false);
          if (self->showingLeft_) fnd::trace("drawer closed");
          self->showingLeft_ = false;
          if (self->MainVC && self->MainVC->isViewLoaded())
            self->MainVC->view()->setUserInteractionEnabled(true);
        }
        if (completion) completion(finished);
      });
  showLeft(false);
}

// Moves the menu to one of its two resting places: full size at offset 0 when shown, or the
// content's scale at the negative closed offset when hidden. The side view takes touches only
// while shown.
void SliderViewController::showLeft(bool show) {
  if (leftSideView_) leftSideView_->setUserInteractionEnabled(show);
  ui::View::animate(ui::Animation::kDefaultDuration, [this, show] {
    if (show)
      callHook(1, 0);
    else
      callHook(LeftSContentScale, -LeftContentViewSContentOffset);
  });
}

// Needs contentView_ to exist; the callers check that. mainViewX_ keeps the last x set here.
void SliderViewController::applyContentPosition(double scale, double x) {
  contentView_->setTransform(scale == 1 ? ui::Transform::identity() : ui::Transform::scale(scale, scale));
  contentView_->setX(x);
  mainViewX_ = x;
}

// Ends a pan with the drawer open. Unlike showLeftViewController, it sets the state at once
// instead of waiting for the animation, and it may run when the drawer is already open, so the
// trace is written only on a change.
void SliderViewController::settleOpen() {
  if (style != 1)
    ui::View::animate(ui::Animation::kDefaultDuration,
                      [this] { applyContentPosition(LeftSContentScale, LeftSContentOffset); });
  if (!showingLeft_) fnd::trace("drawer open");
  showingLeft_ = true;
  if (MainVC && MainVC->isViewLoaded()) MainVC->view()->setUserInteractionEnabled(false);
  if (!mainCView_) mainCView_ = std::make_shared<ui::View>(contentView_->bounds());
  contentView_->addSubview(mainCView_);
  if (contentTap_) contentTap_->setEnabled(true);
  showLeft(true);
}

// Counterpart of settleOpen: gives touches back to the main page and switches off the content's
// tap, also after a pan that never opened the drawer.
void SliderViewController::settleClosed() {
  if (style != 1) ui::View::animate(ui::Animation::kDefaultDuration, [this] { applyContentPosition(1, 0); });
  showLeft(false);
  if (mainCView_) mainCView_->removeFromSuperview();
  if (showingLeft_) fnd::trace("drawer closed");
  showingLeft_ = false;
  if (MainVC && MainVC->isViewLoaded()) MainVC->view()->setUserInteractionEnabled(true);
  if (contentTap_) contentTap_->setEnabled(false);
}

void SliderViewController::configureViewShadowWithDirection() {
  // Without a current UI context the machine is unknown, so the shadow is left out.
  auto* ctx = ui::UIContext::currentOrNull();
  if (!contentView_ || !ctx || !machineTakesShadow(ctx->screen().profile().machine)) return;
  auto& layer = contentView_->layer();
  layer.shadowOffset = {-2, 1};
  layer.shadowColor = ui::Color::black();
  layer.shadowOpacity = 0.2;
}

// ---- pans ----

void SliderViewController::moveViewWithGesture(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan || !contentView_) return;
  switch (pan->state()) {
    case ui::GestureState::Began:
      panStartX_ = contentView_->x();
      break;
    case ui::GestureState::Changed: {
      // Measured in the container's view, which stays still while the content moves and shrinks
      // under the finger.
      double x = panStartX_ + pan->translationInView(view().get()).x;
      if (x <= 0 || !canShowLeft || !LeftVC || LeftSContentOffset <= 0) break;
      configureViewShadowWithDirection();
      double p = contentView_->x();
      double drawerScale = 1, drawerOffset = 0;
      if (p <= LeftSContentOffset) {
        // Maps the content's x onto the menu's offset: with both offsets 264, x = 132 gives (132 -
        // 264) / 264 * 264 = -132, and x = 264 gives 0.
        double offset = (x - LeftSContentOffset) / LeftSContentOffset * LeftContentViewSContentOffset;
        if (offset < 0) {
          // The share comes from p, the content's x before this step, and scales both sides in
          // opposite directions. With a scale of 0.75 and p = 132 of 264, the share is 0.5 and
          // content and menu both stand at 0.875.
          double share = p / LeftSContentOffset;
          double contentScale = 1 - share * (1 - LeftSContentScale);
          drawerScale = LeftSContentScale + share * (1 - LeftSContentScale);
          drawerOffset = offset;
          if (style != 1) applyContentPosition(contentScale, x);
        }
      }
      callHook(drawerScale, drawerOffset);
      break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed: {
      // The end position decides, not the speed: beyond LeftSJudgeOffset (80) the drawer opens, so
      // an x of 98 opens and 68 closes. A cancelled or failed pan settles the same way, so the
      // drawer is not left halfway.
      double x = panStartX_ + pan->translationInView(contentView_.get()).x;
      if (x > LeftSJudgeOffset && canShowLeft && LeftVC)
        settleOpen();
      else
        settleClosed();
      break;
    }
    default:
      break;
  }
}

// Pan on the menu itself. While it lasts only the menu follows the finger to the left; the content
// moves when the pan settles.
void SliderViewController::leftMoveViewWithGesture(ui::GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
  if (!pan || !contentView_) return;
  switch (pan->state()) {
    case ui::GestureState::Began:
      panStartX_ = contentView_->transform().tx;
      break;
    case ui::GestureState::Changed: {
      double x = panStartX_ + pan->translationInView(leftSideView_.get()).x;
      if (x >= 0 || !canShowLeft || !LeftVC) break;
      configureViewShadowWithDirection();
      // With the content at its open position the share is 1, so the menu keeps its full size
      // during the drag.
      double share = LeftSContentOffset > 0 ? contentView_->x() / LeftSContentOffset : 0;
      callHook(LeftSContentScale + share * (1 - LeftSContentScale), x);
      break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
    case ui::GestureState::Failed: {
      // Turned round so that a move to the left is positive: x = -50 gives 50, below 80, and opens
      // again; x = -120 gives 120 and closes.
      double d = -(panStartX_ + pan->translationInView(contentView_.get()).x);
      if (d < LeftSJudgeOffset)
        settleOpen();
      else
        settleClosed();
      break;
    }
    default:
      break;
  }
}

// ---- gesture delegate ----

bool SliderViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
  // The content's pan begins only with swipeFun 2. An open drawer can be panned shut even when
  // canPanShowLeft forbids panning it open.
  if (&recognizer == contentPan_.get()) return swipeFun == 2 && (canPanShowLeft || showingLeft_);
  return true;
}

bool SliderViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // Touches on a table cell's content view are left to the table, so that rows can still be
  // selected. The class name must match exactly; a subview inside the cell is judged by its own
  // class.
  return !(touch.view && touch.view->className() == "UITableViewCellContentView");
}

}  // namespace qvb
