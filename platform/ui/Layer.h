#pragma once
// What a view's layer holds beyond the view's own properties: corner
// radius and clipping, border, shadow, contents and a shape mask.

#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace qvb::ui {

// A transition animation added to a layer: how its next change comes in
// ("push" from a side, "fade", ...). See addTransition in Transition.h.
struct LayerTransition {
  std::string type = "fade";
  std::string subtype;  // "fromRight", "fromLeft", "fromTop", "fromBottom" or none
  double duration = 0.25;
  bool operator==(const LayerTransition&) const = default;
};

struct Layer {
  double cornerRadius = 0;
  bool masksToBounds = false;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  Size shadowOffset{0, -3};
  double shadowOpacity = 0;
  double shadowRadius = 3;
  ImagePtr contents;
  // A shape mask in the layer's own coordinates: only what lies inside this
  // polygon shows. Empty: no mask.
  std::vector<Point> maskPolygon;

  // Transitions under way; each goes when its duration has passed.
  std::vector<LayerTransition> transitions;
};

}  // namespace qvb::ui
