#pragma once
// The phone's audio: the output volume (the volume view's slider sets it)
// and the short system sounds. One model serves as default and fake: a phone
// at half volume; tests set it. The microphone's permission is the
// Microphone's. Any thread.

#include <mutex>

namespace qvb::dev {

class AudioSession {
 public:
  // 0 to 1.
  double outputVolume() const;
  // Values outside 0 to 1 are clamped; traced.
  void setOutputVolume(double volume);

  // Plays a system sound by its number (1007 the message tone, 4095 the
  // vibration); traced, as nothing sounds here.
  void playSystemSound(unsigned soundId);

 private:
  mutable std::mutex mutex_;
  double volume_ = 0.5;
};

}  // namespace qvb::dev
