/*
 * Appends a transition to the view's layer, traces it and sets a delayed block to take it off
 * again.
 */
#include "ui/Transition.h"

#include <algorithm>
#include <memory>

#include "foundation/Log.h"
#include "ui/Animation.h"
#include "ui/GraphicsContext.h"

namespace qvb::ui {

void addTransition(View& view, const LayerTransition& transition) {
  view.layer().transitions.push_back(transition);
  fnd::trace("transition " + transition.type + (transition.subtype.empty() ? "" : " " + transition.subtype) +
             " " + describeNumber(transition.duration) + " " + view.className());
  // Weak, so a pending removal doesn't keep the view alive.
  std::weak_ptr<View> weak = view.weak_from_this();
  Animation::after(transition.duration, [weak, transition] {
    auto v = weak.lock();
    if (!v) return;
    auto& list = v->layer().transitions;
    // Looked up by value, since positions shift as other entries go; among equal ones the first is
    // erased.
    auto it = std::find(list.begin(), list.end(), transition);
    if (it != list.end()) list.erase(it);
  });
}

}  // namespace qvb::ui
