// The page's bar and insets when the status bar turns or a page hides or
// shows it. Both recompute from the current state, so running one twice
// for one change lays the page out the same.

#include "core/Config.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "web/ViewController.h"

namespace qvb {

ViewController::BottomSpace ViewController::bottomSpace(bool portrait) const {
  const bool gap = ui::isNotchedScreen() && iphonexBottom;
  const std::int32_t safeArea = portrait ? 34 : 20;
  const bool copyright = configOn("is_copyrightBtn");
  BottomSpace space;
  if (configOn("is_bottom_menu")) {
    // A height below 0 counts as none.
    long long height = configInt("bottom_menu_height");
    space.shown = static_cast<std::int32_t>(height > 0 ? height : 49);
    // Room for the tab bar's own promotion button under an opaque bar.
    if (copyright && tabbarAlpha >= 1) {
      space.hidden = 20;
      space.shown += 20;
    }
    if (gap) {
      space.hidden += safeArea;
      space.shown += safeArea;
    }
    return space;
  }
  space.hidden = copyright ? 20 : 0;
  if (gap) space.hidden += safeArea;
  return space;
}

void ViewController::statusBarOrientationChange(const fnd::Notification&) {
  ui::Application& app = ui::Application::shared();
  const auto statusBar = static_cast<std::int32_t>(app.statusBarFrame().height());
  const ui::InterfaceOrientation orientation = app.statusBarOrientation();
  const bool notched = ui::isNotchedScreen();
  const bool hidden = navBarHideen;
  const bool statusHidden = SliderViewController::sharedSliderController().currentSBarHidden;
  statusBarHeight = statusBar;
  navBarHeight = static_cast<float>(statusBar + 44);

  leftListInset = orientation == ui::InterfaceOrientation::LandscapeRight ? 44 : 0;
  rightListInset = orientation == ui::InterfaceOrientation::LandscapeLeft ? 44 : 0;

  double bar = 0;
  bool insets = true;
  if (ui::isLandscape(orientation)) {
    bar = hidden ? 0 : navBarHeight - statusBar;
    leftBtnTop.setConstant(0);
    if (notched) {
      leftBtnL.setConstant(25);
      rightBtnR.setConstant(25);
    }
  } else if (orientation == ui::InterfaceOrientation::Portrait) {
    if (notched) {
      leftBtnTop.setConstant(44);
      if (hidden) {
        bar = statusHidden ? 0 : 44;
      } else {
        leftBtnL.setConstant(0);
        rightBtnR.setConstant(0);
        bar = 88;
      }
    } else {
      leftBtnTop.setConstant(20);
      if (hidden)
        bar = statusHidden ? 0 : navBarHeight - 44;
      else
        bar = statusHidden ? navBarHeight - 20 : navBarHeight;
    }
  } else if (orientation == ui::InterfaceOrientation::PortraitUpsideDown) {
    view()->setNeedsLayout();
    return;
  } else {
    insets = false;
  }

  if (insets) {
    BottomSpace space = bottomSpace(!ui::isLandscape(orientation));
    tabBarHiddenHeight = space.hidden;
    tabBarNotHiddenHeight = space.shown;
    if (configOn("is_bottom_menu")) {
      const ui::View* tabs = tabBarView();
      webViewBottom.setConstant(tabbarAlpha < 1 || (tabs && tabs->isHidden()) ? space.hidden : space.shown);
    } else {
      webViewBottom.setConstant(space.hidden);
    }
  }
  webViewTop.setConstant(myWebView_->bridgeState().navAlpha < 1 ? -bar : 0);
  navHight.setConstant(bar);
  view()->setNeedsLayout();
}

void ViewController::statusBarHidden(const fnd::Notification& note) {
  const bool barHidden = fnd::boolValue(fnd::member(note.userInfo, "barHidden"));
  const bool hidden = navBarHideen;
  isStatusBarHidden = barHidden;
  const ui::Rect& bounds = view()->bounds();
  if (bounds.width() > bounds.height()) {
    // Wider than tall there is no status bar room: the landscape bar.
    navHight.setConstant(barHidden || hidden ? 0 : 44);
    if (!barHidden) leftBtnTop.setConstant(0);
    view()->setNeedsLayout();
    return;
  }
  const bool notched = ui::isNotchedScreen();
  if (!barHidden) {
    // A page set up under a hidden status bar measured none: the bar's
    // full height must now cover it, or hiding and showing the bar leave
    // the status bar area open and run over a longer travel.
    const auto shown = static_cast<std::int32_t>(ui::Application::shared().statusBarFrame().height());
    if (shown > 0) {
      statusBarHeight = shown;
      navBarHeight = static_cast<float>(shown + 44);
    }
    if (notched) {
      leftBtnTop.setConstant(44);
      navHight.setConstant(hidden ? 44 : 88);
    } else if (hidden) {
      navHight.setConstant(20);
    } else {
      leftBtnTop.setConstant(20);
      navHight.setConstant(64);
    }
  } else if (hidden) {
    navHight.setConstant(0);
  } else {
    leftBtnTop.setConstant(notched ? 24 : 0);
    navHight.setConstant(notched ? 68 : 44);
  }
  view()->setNeedsLayout();
}

}  // namespace qvb
