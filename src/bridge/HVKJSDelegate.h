#pragma once
// The operations by which the wrapper and the bridge change the host's
// navigation bar, tab bar and side drawer. A host may implement a subset: it
// overrides those members and names them in implements(); a sender skips any
// member the host does not implement. Declared beside the bridge, which
// reaches the host (a page controller of the web container) only through it.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/Color.h"

namespace qvb {

class HVKJSDelegate {
 public:
  enum class Member {
    JsHiddenTabbar,
    JsHiddenTabbarNonParametric,
    JsHiddenNavBar,
    JsHiddenNavBarNonParametric,
    JsShowLeftView,
    JsCtrlNavLeftBtnFun,
    JsCtrlNavRightBtnFun,
    JsChangeNabbarColor,
    JsChangeTabbarBtnTitle,
    JscontrolTabbarForeverHidden,
    JscontrolNavbarForeverHidden,
    JsChangeNavbarAlpha,
    JsChangeTabbarAlpha,
    JsChangeNavbarString,
    JsChangeBeforeLineNavcolor,
    JsHiddenStatusBar,
    JsSlideHideTab,
    JsSlideHideNav,
  };

  virtual ~HVKJSDelegate() = default;
  virtual bool implements(Member member) const { return false; }

  virtual void jsHiddenTabbar(bool hidden) {}
  // Toggles the tab bar.
  virtual void jsHiddenTabbarNonParametric() {}
  virtual void jsHiddenNavBar(bool hidden) {}
  virtual void jsHiddenNavBarNonParametric() {}
  virtual void jsShowLeftView(bool show) {}
  virtual void jsCtrlNavLeftBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {}
  virtual void jsCtrlNavRightBtnFun(const std::string& fun, const std::string& btnImageUrl, bool forever) {}
  virtual void jsChangeNabbarColor(const ui::Color& color, bool forever) {}
  virtual void jsChangeTabbarBtnTitle(const std::string& title, const std::string& font,
                                      const std::string& defaultColor, const std::string& selectedColor,
                                      std::int64_t num, const std::string& imageDefault,
                                      const std::string& imageSelect, const std::string& url,
                                      const std::string& function, const std::string& refreshMode,
                                      const std::string& navTitle, std::int64_t selectId,
                                      const std::string& style) {}
  virtual void jscontrolTabbarForeverHidden() {}
  virtual void jscontrolNavbarForeverHidden() {}
  virtual void jsChangeNavbarAlpha(const ui::Color& color, double alpha) {}
  virtual void jsChangeTabbarAlpha(double alpha) {}
  // No colour: the title changes, its colour stays.
  virtual void jsChangeNavbarString(const std::string& text, const std::optional<ui::Color>& color) {}
  virtual void jsChangeBeforeLineNavcolor(const std::string& color, double alpha) {}
  virtual void jsHiddenStatusBar(bool hidden) {}
  virtual void jsSlideHideTab(bool hide) {}
  virtual void jsSlideHideNav(bool hide) {}
};

}  // namespace qvb
