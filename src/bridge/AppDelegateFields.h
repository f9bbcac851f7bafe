#pragma once
// The app delegate's fields that commands write: the brightness the app
// keeps and whether audio plays on in the background. The app delegate sits
// above the bridge, so it installs these setters when it is made; until then
// a command writes nowhere. Main thread only.

#include <functional>

namespace qvb {

struct AppDelegateFields {
  std::function<void(bool preserveAppB, double appBrightness)> setBrightness;
  std::function<void(bool on)> setAudioPlayBG;
};

}  // namespace qvb
