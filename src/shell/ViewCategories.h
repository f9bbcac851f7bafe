#pragma once
// Small additions to every view: layer border accessors and four one-line
// animations. The frame accessors and the corner radius are ui::View's own.
// Main thread only.

#include "ui/Color.h"
#include "ui/View.h"

namespace qvb {

// The layer's border colour and width.
ui::Color borderColor(const ui::View& view);
void setBorderColor(ui::View& view, const ui::Color& color);
double borderWidth(const ui::View& view);
void setBorderWidth(ui::View& view, double width);

// Alpha becomes 0, then animates to 1 over `time` seconds.
void fadeInWithTime(ui::View& view, double time);
// Alpha becomes 1, then animates to 0; once the animation has ended the view
// leaves its superview (unless it has gone by then).
void fadeOutWithTime(ui::View& view, double time);
// Animates the transform to a uniform scale by `andscal`.
void scalingWithTime(ui::View& view, double time, double andscal);
// Animates the transform to a rotation by `andDelta` radians.
void RevolvingWithTime(ui::View& view, double time, double andDelta);

}  // namespace qvb
