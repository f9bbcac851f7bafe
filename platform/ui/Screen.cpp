/*
 * Derives screen geometry from a device profile and holds the brightness. The notch test reads the
 * profile's pixel size, which does not turn with the interface, while the bounds swap their sides
 * in landscape. The insets build on that test.
 */
#include "ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/Log.h"
#include "ui/UIContext.h"

namespace qvb::ui {

bool isNotchedPixelSize(Size pixels) {
  // Width comes first in each pair, so a size given in landscape does not match.
  static constexpr double kNotched[][2] = {{1242, 2688}, {1125, 2436}, {828, 1792},  {1080, 2340},
                                           {1170, 2532}, {1284, 2778}, {1179, 2556}, {1290, 2796}};
  for (const auto& s : kNotched)
    if (std::fabs(pixels.width - s[0]) < 0.5 && std::fabs(pixels.height - s[1]) < 0.5) return true;
  return false;
}

bool isNotchedScreen() { return Screen::main().isNotched(); }

Screen::Screen(DeviceProfile profile) : profile_(std::move(profile)) {}

Screen& Screen::main() { return UIContext::current().screen(); }

Rect Screen::bounds() const {
  Size s = profile_.points;
  if (isLandscape(orientation_)) std::swap(s.width, s.height);
  return {{0, 0}, s};
}

std::optional<ScreenMode> Screen::currentMode() const {
  if (!profile_.reportsMode) return std::nullopt;
  return ScreenMode{profile_.pixels()};
}

void Screen::setBrightness(double value) {
  // NaN must go before the clamp, which would let it through; it would then differ from every
  // stored value.
  if (std::isnan(value)) return;
  const double next = std::clamp(value, 0.0, 1.0);
  if (next == brightness_) return;
  brightness_ = next;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.2f", brightness_);
  fnd::trace(std::string("screen brightness=") + shown);
}

bool Screen::isNotched() const {
  auto mode = currentMode();
  return mode && isNotchedPixelSize(mode->size);
}

double Screen::bottomInset(bool portrait) const {
  if (!isNotched()) return 0;
  return portrait ? 34 : 20;
}

// Uses the orientation passed in, not the stored one. A notched screen keeps its insets even with
// the status bar hidden: with a bar height of 44, portrait gives top 44 and bottom 34, landscape
// gives left and right 44 and bottom 20.
EdgeInsets Screen::safeAreaInsets(InterfaceOrientation orientation, bool statusBarHidden) const {
  EdgeInsets in;
  bool landscape = isLandscape(orientation);
  in.bottom = bottomInset(!landscape);
  if (isNotched()) {
    if (landscape) {
      in.left = in.right = profile_.statusBarHeight;
    } else {
      in.top = profile_.statusBarHeight;
    }
  } else if (!statusBarHidden && !landscape) {
    in.top = profile_.statusBarHeight;
  }
  return in;
}

}  // namespace qvb::ui
