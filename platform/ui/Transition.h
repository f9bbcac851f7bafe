#pragma once
// Transition animations on a view's layer, headless: the transition is
// recorded on the layer while it runs, traced as
// "transition <type> <subtype> <duration> <view class>", and taken off the
// layer after its duration on the run loop. Main thread only.

#include "ui/Layer.h"
#include "ui/View.h"

namespace qvb::ui {

void addTransition(View& view, const LayerTransition& transition);

}  // namespace qvb::ui
