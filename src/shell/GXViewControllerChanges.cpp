// Changes that pages make to the tab bar: colour, opacity, hiding, the
// refresh mode of a tab.

#include <cmath>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "shell/GXViewController.h"
#include "ui/Animation.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

bool has(const fnd::Value& dict, std::string_view key) { return !fnd::isMissing(fnd::member(dict, key)); }

}  // namespace

void GXViewController::changeTabbarBgColor(const fnd::Notification& note) {
  const fnd::Value& info = note.userInfo;
  if (!info.is_object()) return;
  bool forever = fnd::boolValue(fnd::member(info, "forever"));
  double alpha = fnd::floatValue(fnd::member(info, "alpha"));
  ui::View* line = tabBarView->viewWithTag(kLineTag);

  if (has(info, "color")) {
    auto color = colorWithHexString(fnd::textOrEmpty(fnd::member(info, "color")), alpha);
    // A colour that cannot be read changes nothing, the remembered look
    // included: a typo must not erase what every restore returns to.
    if (!color) return;
    if (configText("tabBackgroundType") == "1") tabBarView->setImage(nullptr);
    changeTabbarColor = !forever;
    if (forever) {
      tabAlpha = alpha;
      tabForeverColor = color;
    }
    if (line) line->setHidden(alpha < 1);
    tabBarView->setBackgroundColor(*color);
    return;
  }

  changeTabbarAlpha = !forever;
  bool hasColor = tabBarView->backgroundColor() != ui::Color::clear();
  if (forever) {
    tabAlpha = alpha;
    if (hasColor) tabForeverColor = tabBarView->backgroundColor().withAlpha(alpha);
  }
  if (alpha == 0) return;
  if (line) line->setHidden(alpha < 1);
  if (hasColor) {
    tabBarView->setBackgroundColor(tabBarView->backgroundColor().withAlpha(alpha));
  } else {
    auto image = ui::Image::named(AppContext::current().bundle(), configText("tabBackgroundImage"),
                                  ui::Screen::main().scale());
    tabBarView->setImage(imageChangeAlpha(alpha, image));
  }
}

void GXViewController::tabBarHidden(bool hidden) {
  if (!isViewLoaded()) return;
  double H = view()->height();
  double h = tabBarView->height();
  double top = tabBarView->y();
  double distance = hidden ? H - top : top + h - H;
  // A bar of no height, or one already there, moves at once.
  double duration = h > 0 ? static_cast<float>(distance / h * 0.5) : 0;
  if (!(duration > 0)) duration = 0;
  barAway_ = hidden;
  double target = hidden ? H : H - tabbarHeight_;
  ui::Animation::animate(duration, [this, target] {
    tabBarView->setY(target);
    changeCopyrightBtnFrame();
  });
  tabBarView->setHidden(hidden);
  tabBar()->setHidden(true);
}

void GXViewController::jsChangeTabbarWithIndex(std::int64_t index, const std::string& refreshMode) {
  auto& entries = allTabbarArray();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  entries[static_cast<std::size_t>(index)].refreshMode = refreshMode;
}

}  // namespace qvb
