/*
 * Holds one volume number under a lock and traces volume changes and sound numbers.
 */
#include "device/AudioSession.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Log.h"
#include "foundation/Text.h"

namespace qvb::dev {

double AudioSession::outputVolume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void AudioSession::setOutputVolume(double volume) {
  // NaN is caught first because clamp's comparisons would let it through; 1.7 becomes 1, -3
  // becomes 0.
  volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
  {
    std::lock_guard lock(mutex_);
    volume_ = volume;
  }
  fnd::trace("volume " + fnd::formatFixed(volume, 2));
}

void AudioSession::playSystemSound(unsigned soundId) {
  fnd::trace("system-sound " + std::to_string(soundId));
}

}  // namespace qvb::dev
