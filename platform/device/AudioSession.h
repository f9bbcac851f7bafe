#pragma once
// The phone's audio: the output volume (the volume view's slider sets it),
// the microphone permission, and the short system sounds. One model serves
// as default and fake: a phone at half volume whose user refuses the
// microphone; tests and the --fakes file set it. Any thread.

#include <functional>
#include <mutex>

#include "device/Microphone.h"
#include "foundation/GlobalQueue.h"

namespace qvb::dev {

class AudioSession {
 public:
  // 0 to 1.
  double outputVolume() const;
  // Values outside 0 to 1 are clamped; traced.
  void setOutputVolume(double volume);

  RecordPermission recordPermission() const;
  void setRecordPermission(RecordPermission permission);
  // What the user answers when asked; false by default.
  void setGrantsRecordRequest(bool grants);
  // Asks the user when undetermined (the answer is kept); `reply` runs on
  // `queue` with whether recording is allowed.
  void requestRecordPermission(fnd::GlobalQueue& queue, std::function<void(bool granted)> reply);

  // Plays a system sound by its number (1007 the message tone, 4095 the
  // vibration); traced, as nothing sounds here.
  void playSystemSound(unsigned soundId);

 private:
  mutable std::mutex mutex_;
  double volume_ = 0.5;
  RecordPermission permission_ = RecordPermission::Undetermined;
  bool grants_ = false;
};

}  // namespace qvb::dev
