#pragma once
// The system volume view: a view holding the platform's volume slider
// (class name "MPVolumeSlider"), whose value is the system output volume.
// Setting the slider's value sets the volume through the setter the view
// was made with. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "ui/View.h"

namespace qvb::ui {

class VolumeSlider final : public View {
 public:
  using VolumeSetter = std::function<void(double volume)>;
  VolumeSlider(Rect frame, double value, VolumeSetter setter);
  std::string className() const override { return "MPVolumeSlider"; }
  double value() const { return value_; }
  // Clamped to 0 to 1; sets the system volume.
  void setValue(double value);

 private:
  double value_;
  VolumeSetter setter_;
};

class VolumeView final : public View {
 public:
  // `volume` is the system volume now; `setter` changes it.
  VolumeView(Rect frame, double volume, VolumeSlider::VolumeSetter setter);
  std::string className() const override { return "MPVolumeView"; }
};

}  // namespace qvb::ui
