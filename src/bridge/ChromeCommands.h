#pragma once
// The twenty commands by which a page changes the native frame around it:
// tab bar, navigation bar, side drawer, status bar, orientation, swipe
// function and pull-to-refresh. Most hand the request to the hosting page
// controller through HVKJSDelegate (skipped when the host lacks the member);
// some set the root container's page-level flags or post "tabbarcolor" and
// "StatusBarHidden". None replies. Main thread only.

#include "bridge/BridgeCommands.h"

namespace qvb {

class ChromeCommands {
 public:
  ChromeCommands() = delete;

  static void controlBottomTabLayout(const CommandCall& call);
  static void controllNavigateLayout(const CommandCall& call);
  static void controlLeftMenuLayout(const CommandCall& call);
  static void setScreenOrientation(const CommandCall& call);
  static void ctrlNavLeftBtnFun(const CommandCall& call);
  static void ctrlNavRightBtnFun(const CommandCall& call);
  // A true "hidden" shows the status bar, anything else hides it.
  static void setStatusBarHidden(const CommandCall& call);
  static void tabbarColor(const CommandCall& call);
  static void tabbarAlpha(const CommandCall& call);
  static void navbarColor(const CommandCall& call);
  static void downRefresh(const CommandCall& call);
  static void ChangeTabbar(const CommandCall& call);
  static void tabbarForeverHidden(const CommandCall& call);
  static void navbarForeverHidden(const CommandCall& call);
  static void navbarAlpha(const CommandCall& call);
  static void navbarTitle(const CommandCall& call);
  static void SlideHideTab(const CommandCall& call);
  static void SlideHideNav(const CommandCall& call);
  static void ControlSlide(const CommandCall& call);
  static void StatusBarTextColor(const CommandCall& call);
};

}  // namespace qvb
