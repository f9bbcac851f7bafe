/*
 * Small value types whose equality compares fields exactly, with no tolerance. A rectangle keeps
 * the origin and size it was given, even a negative size; the min and max accessors sort the edges
 * on demand, while width, height and the midpoint use the raw numbers. Transforms are combined in
 * reading order by concat, and the other combining helpers are built on it.
 */
#pragma once
// Points, sizes, rectangles, insets and affine transforms, in points.

#include <cmath>

namespace qvb::ui {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
  // A negative side counts as empty, not just a zero one.
  bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  bool operator==(const Rect&) const = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // With origin x 30 and width -10, minX is 20 and maxX is 30, so contains() still sees a proper
  // range.
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.isEmpty(); }
  // Edges on the minimum side are inside, edges on the maximum side are not.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Positive insets shrink and negative ones grow. Nothing is clamped: a width of 10 with 8 on both
// sides becomes -6, which isEmpty() reports as empty.
inline Rect insetRect(const Rect& r, const EdgeInsets& in) {
  return {r.x() + in.left, r.y() + in.top, r.width() - in.left - in.right, r.height() - in.top - in.bottom};
}

// The affine map (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Transform&) const = default;

  static Transform identity() { return {}; }
  static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  // The comparison is exact, so a full turn built by rotation() can miss identity by a rounding
  // error.
  bool isIdentity() const { return *this == Transform{}; }
  // This transform followed by `then`.
  Transform concat(const Transform& then) const {
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
  }
  // The new step goes before the existing map: scale(2, 2).translated(5, 0) sends (0, 0) to (10,
  // 0), not to (5, 0).
  Transform translated(double x, double y) const { return translation(x, y).concat(*this); }
  Transform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool invertible() const { return std::fabs(a * d - b * c) > 1e-12; }
  // A transform that cannot be inverted comes back unchanged, so a caller that must tell the
  // difference asks invertible() first; both use the same threshold.
  Transform inverted() const {
    double det = a * d - b * c;
    if (std::fabs(det) <= 1e-12) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
};

}  // namespace qvb::ui
