/*
 * Turns an orientation into a fixed lowercase name; Unknown, or a number outside the enum, falls
 * out of the switch and gives "unknown".
 */
#include "ui/Orientation.h"

namespace qvb::ui {

const char* orientationName(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::Portrait:
      return "portrait";
    case InterfaceOrientation::PortraitUpsideDown:
      return "portrait-upside-down";
    case InterfaceOrientation::LandscapeRight:
      return "landscape-right";
    case InterfaceOrientation::LandscapeLeft:
      return "landscape-left";
    case InterfaceOrientation::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace qvb::ui
