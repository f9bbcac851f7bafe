/*
 * Stores new constraint values and marks the reading view for layout, but only when a value really
 * differs, so repeated equal sets cost no layout.
 */
#include "ui/LayoutConstraint.h"

#include "ui/View.h"

namespace qvb::ui {

void LayoutConstraint::setConstant(double c) {
  if (c == constant_) return;
  constant_ = c;
  changed();
}

void LayoutConstraint::setMultiplier(double m) {
  if (m == multiplier_) return;
  multiplier_ = m;
  changed();
}

void LayoutConstraint::setActive(bool a) {
  if (a == active_) return;
  active_ = a;
  changed();
}

void LayoutConstraint::changed() const {
  if (auto view = view_.lock()) view->setNeedsLayout();
}

}  // namespace qvb::ui
