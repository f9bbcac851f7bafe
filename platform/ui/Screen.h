#pragma once
// The main screen: its size in points for the current interface orientation,
// its scale, its current display mode in pixels (absent on a platform that
// cannot report one), and its brightness.

#include <optional>

#include "ui/DeviceProfile.h"
#include "ui/Geometry.h"
#include "ui/Orientation.h"

namespace qvb::ui {

struct ScreenMode {
  Size size;  // pixels, portrait
};

class Screen {
 public:
  explicit Screen(DeviceProfile profile);

  // The screen of the current UI context.
  static Screen& main();

  const DeviceProfile& profile() const { return profile_; }
  // Width and height swap in landscape, as the interface sees them.
  Rect bounds() const;
  double scale() const { return profile_.scale; }
  std::optional<ScreenMode> currentMode() const;

  // 0 to 1; values outside are clamped.
  double brightness() const { return brightness_; }
  void setBrightness(double value);

  // The notched-screen rule: the current mode measures one of the notched
  // pixel sizes. A screen without a mode is not notched.
  bool isNotched() const;
  // The bottom space a notched screen keeps free: 34 points in portrait and
  // 20 in landscape; 0 on other screens.
  double bottomInset(bool portrait) const;
  // The safe-area insets for an orientation, with the status bar shown or not.
  EdgeInsets safeAreaInsets(InterfaceOrientation orientation, bool statusBarHidden) const;

  // Set by the application when the interface rotates.
  InterfaceOrientation interfaceOrientation() const { return orientation_; }
  void setInterfaceOrientation(InterfaceOrientation o) { orientation_ = o; }

 private:
  DeviceProfile profile_;
  double brightness_ = 0.5;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
};

// The notched-screen rule on a pixel size; the one place the list lives.
bool isNotchedPixelSize(Size pixels);
// The rule on the current context's main screen.
bool isNotchedScreen();

}  // namespace qvb::ui
