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
  volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
  {
    std::lock_guard lock(mutex_);
    volume_ = volume;
  }
  fnd::trace("volume " + fnd::formatFixed(volume, 2));
}

RecordPermission AudioSession::recordPermission() const {
  std::lock_guard lock(mutex_);
  return permission_;
}

void AudioSession::setRecordPermission(RecordPermission permission) {
  std::lock_guard lock(mutex_);
  permission_ = permission;
}

void AudioSession::setGrantsRecordRequest(bool grants) {
  std::lock_guard lock(mutex_);
  grants_ = grants;
}

void AudioSession::requestRecordPermission(fnd::GlobalQueue& queue, std::function<void(bool)> reply) {
  bool granted;
  {
    std::lock_guard lock(mutex_);
    if (permission_ == RecordPermission::Undetermined) {
      fnd::trace("permission request microphone");
      permission_ = grants_ ? RecordPermission::Granted : RecordPermission::Denied;
    }
    granted = permission_ == RecordPermission::Granted;
  }
  queue.async([reply = std::move(reply), granted] {
    if (reply) reply(granted);
  });
}

void AudioSession::playSystemSound(unsigned soundId) {
  fnd::trace("system-sound " + std::to_string(soundId));
}

}  // namespace qvb::dev
