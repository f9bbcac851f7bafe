/*
 * Border accessors go straight to the view's layer, while the animations wrap one property change
 * each in ui::Animation::animate.
 */
#include "shell/ViewCategories.h"

#include <memory>

#include "ui/Animation.h"

namespace qvb {

ui::Color borderColor(const ui::View& view) { return view.layer().borderColor; }

void setBorderColor(ui::View& view, const ui::Color& color) { view.layer().borderColor = color; }

double borderWidth(const ui::View& view) { return view.layer().borderWidth; }

void setBorderWidth(ui::View& view, double width) { view.layer().borderWidth = width; }

void fadeInWithTime(ui::View& view, double time) {
  view.setAlpha(0);
  // Alpha must be 0 before this call, or a view already at 1 would have no change to animate.
  ui::Animation::animate(time, [&view] { view.setAlpha(1); });
}

void fadeOutWithTime(ui::View& view, double time) {
  view.setAlpha(1);
  // The completion may come after the view is gone: hold it weakly.
  std::weak_ptr<ui::View> weak = view.weak_from_this();
  ui::Animation::animate(
      time, [&view] { view.setAlpha(0); },
      [weak](bool) {
        if (auto v = weak.lock()) v->removeFromSuperview();
      });
}

void scalingWithTime(ui::View& view, double time, double andscal) {
  // The transform is replaced, not combined with the current one: scaling drops an earlier
  // rotation, and RevolvingWithTime drops an earlier scale in the same way.
  ui::Animation::animate(time,
                         [&view, andscal] { view.setTransform(ui::Transform::scale(andscal, andscal)); });
}

void RevolvingWithTime(ui::View& view, double time, double andDelta) {
  ui::Animation::animate(time, [&view, andDelta] { view.setTransform(ui::Transform::rotation(andDelta)); });
}

}  // namespace qvb
