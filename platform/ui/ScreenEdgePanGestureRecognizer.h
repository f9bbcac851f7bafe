#pragma once
// A pan that starts only near the chosen edges of the screen (the root of
// the view tree).

#include <cstdint>

#include "ui/PanGestureRecognizer.h"

namespace qvb::ui {

using RectEdge = std::uint32_t;
namespace rect_edge {
inline constexpr RectEdge None = 0;
inline constexpr RectEdge Top = 1;
inline constexpr RectEdge Left = 2;
inline constexpr RectEdge Bottom = 4;
inline constexpr RectEdge Right = 8;
inline constexpr RectEdge All = 15;
}  // namespace rect_edge

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
 public:
  // How far from an edge a touch may start, in points.
  static constexpr double kEdgeZone = 20;

  using PanGestureRecognizer::PanGestureRecognizer;
  std::string className() const override { return "UIScreenEdgePanGestureRecognizer"; }

  RectEdge edges() const { return edges_; }
  void setEdges(RectEdge e) { edges_ = e; }

 protected:
  bool acceptsStart(Point location) const override;

 private:
  RectEdge edges_ = rect_edge::None;
};

}  // namespace qvb::ui
