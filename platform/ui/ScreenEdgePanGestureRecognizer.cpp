/*
 * Lets a pan start only within the edge zone of a chosen edge, measured against the topmost
 * ancestor of the recognizer's view.
 */
#include "ui/ScreenEdgePanGestureRecognizer.h"

#include "ui/View.h"

namespace qvb::ui {

bool ScreenEdgePanGestureRecognizer::acceptsStart(Point p) const {
  const View* top = view();
  while (top && top->superview()) top = top->superview();
  if (!top) return false;
  const Rect& b = top->bounds();
  // One matching edge is enough, and a distance of exactly kEdgeZone still counts.
  return ((edges_ & rect_edge::Left) && p.x - b.minX() <= kEdgeZone) ||
         ((edges_ & rect_edge::Right) && b.maxX() - p.x <= kEdgeZone) ||
         ((edges_ & rect_edge::Top) && p.y - b.minY() <= kEdgeZone) ||
         ((edges_ & rect_edge::Bottom) && b.maxY() - p.y <= kEdgeZone);
}

}  // namespace qvb::ui
