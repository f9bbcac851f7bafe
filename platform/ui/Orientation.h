/*
 * Defines the orientation values and the bit masks built from them. Each single mask is 1 shifted
 * left by the orientation's value, so maskOf can compute a bit instead of looking it up, and the
 * enum and masks must change together.
 */
#pragma once
// Interface orientations and the masks controllers answer with. The values
// are the platform's, so codes that travel as numbers keep their meaning.

#include <cstdint>

namespace qvb::ui {

enum class InterfaceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

using OrientationMask = std::uint32_t;

namespace orientation_mask {
inline constexpr OrientationMask Portrait = 1u << 1;                               // 2
inline constexpr OrientationMask PortraitUpsideDown = 1u << 2;                     // 4
inline constexpr OrientationMask LandscapeRight = 1u << 3;                         // 8
inline constexpr OrientationMask LandscapeLeft = 1u << 4;                          // 16
inline constexpr OrientationMask Landscape = LandscapeLeft | LandscapeRight;       // 24
inline constexpr OrientationMask All = Portrait | PortraitUpsideDown | Landscape;  // 30
inline constexpr OrientationMask AllButUpsideDown = Portrait | Landscape;          // 26
}  // namespace orientation_mask

// LandscapeRight is 3, so its mask is 1 << 3 = 8. Unknown would shift to bit 0, which no mask
// uses, so it gives an empty mask instead.
inline OrientationMask maskOf(InterfaceOrientation o) {
  return o == InterfaceOrientation::Unknown ? 0u : (1u << static_cast<int>(o));
}
// Unknown is neither landscape nor portrait, so one test is not the negation of the other.
inline bool isLandscape(InterfaceOrientation o) {
  return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
inline bool isPortrait(InterfaceOrientation o) {
  return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
const char* orientationName(InterfaceOrientation o);

}  // namespace qvb::ui
