/*
 * A slider and the view that holds it: each value set is clamped, kept and passed to the setter,
 * while the constructor's starting value is stored as given.
 */
#include "ui/VolumeView.h"

#include <algorithm>
#include <cmath>

namespace qvb::ui {

VolumeSlider::VolumeSlider(Rect frame, double value, VolumeSetter setter)
    : View(frame), value_(value), setter_(std::move(setter)) {}

void VolumeSlider::setValue(double value) {
  value_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
  if (setter_) setter_(value_);
}

VolumeView::VolumeView(Rect frame, double volume, VolumeSlider::VolumeSetter setter) : View(frame) {
  addSubview(std::make_shared<VolumeSlider>(Rect{{0, 0}, frame.size}, volume, std::move(setter)));
}

}  // namespace qvb::ui
