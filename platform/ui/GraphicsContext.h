#pragma once
// Drawing by hand, headless: a view's drawRect draws into a graphics context,
// which records every fill, stroke and text with the state it was drawn in
// (colours, line width and cap, the clip paths in force), so tests read what
// would be on screen. Paths hold moves, lines, arcs and ellipses. Angles are
// radians from the +x axis towards +y, which points down: growing angles turn
// clockwise on screen, and -pi/2 is the top. Main thread only.

#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"

namespace qvb::ui {

class View;

class Path {
 public:
  struct Element {
    enum class Kind { Move, Line, Arc, Ellipse, Close } kind = Kind::Move;
    Point point;        // Move, Line; the centre of an Arc
    double radius = 0;  // Arc
    double startAngle = 0, endAngle = 0;
    bool clockwise = true;  // Arc: angles grow from start to end
    Rect rect;              // Ellipse
    bool operator==(const Element&) const = default;
  };

  void moveTo(Point p);
  void addLineTo(Point p);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
  void addEllipseInRect(const Rect& rect);
  void closeSubpath();

  // The ellipse inscribed in `rect`.
  static Path ellipse(const Rect& rect);
  // A pie slice: the centre, the arc from start to end, back to the centre.
  static Path sector(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // One line, for tests and traces: "ellipse(2,2,56,56)", "move(30,30) arc(30,30 r=30 -90..0) close".
  std::string description() const;
  bool operator==(const Path&) const = default;

 private:
  std::vector<Element> elements_;
};

enum class LineCap { Butt, Round, Square };

class GraphicsContext {
 public:
  struct Operation {
    enum class Kind { Fill, Stroke, Text } kind = Kind::Fill;
    Path path;             // Fill, Stroke
    Color color;           // the fill, stroke or text colour
    double lineWidth = 1;  // Stroke
    LineCap lineCap = LineCap::Butt;
    std::vector<double> dash;  // Stroke: lengths on and off; empty when solid
    double dashPhase = 0;
    std::vector<Path> clips;  // every clip in force, outermost first
    std::string text;         // Text
    Point at;                 // Text: its top left
    Font font;                // Text
  };

  // A context for drawing within `bounds`.
  explicit GraphicsContext(Rect bounds = {}) : bounds_(bounds) {}
  const Rect& bounds() const { return bounds_; }

  // Runs the view's drawRect over its bounds into a new context and clears
  // its mark for redrawing.
  static GraphicsContext drawView(View& view);

  void setFillColor(const Color& c) { state_.fill = c; }
  void setStrokeColor(const Color& c) { state_.stroke = c; }
  void setLineWidth(double w) { state_.lineWidth = w; }
  void setLineCap(LineCap cap) { state_.cap = cap; }
  // Strokes from now on are dashed: lengths on and off, starting `phase` into
  // the pattern. No lengths: solid.
  void setLineDash(double phase, std::vector<double> lengths) {
    state_.dashPhase = phase;
    state_.dash = std::move(lengths);
  }
  const Color& fillColor() const { return state_.fill; }
  const Color& strokeColor() const { return state_.stroke; }

  // The state (colours, line, clips) is pushed and popped; an unbalanced
  // restore does nothing.
  void saveGState();
  void restoreGState();
  // Drawing from now on is limited to the path as well.
  void clip(const Path& path) { state_.clips.push_back(path); }

  void fillPath(const Path& path);
  void strokePath(const Path& path);
  void fillEllipse(const Rect& rect) { fillPath(Path::ellipse(rect)); }
  void strokeEllipse(const Rect& rect) { strokePath(Path::ellipse(rect)); }
  // Text in a font and colour, its top left at `at`.
  void drawText(const std::string& text, Point at, const Font& font, const Color& color);

  const std::vector<Operation>& operations() const { return ops_; }
  // One line per operation, for tests: "fill ellipse(2,2,56,56) rgba(1,1,1,0.1)",
  // "stroke ... width=2 cap=round dash=12,10 clip[...]", "text \"50%\" at (27,24) system 10 rgba(...)".
  std::vector<std::string> describe() const;

 private:
  struct State {
    Color fill = Color::black();
    Color stroke = Color::black();
    double lineWidth = 1;
    LineCap cap = LineCap::Butt;
    std::vector<double> dash;
    double dashPhase = 0;
    std::vector<Path> clips;
  };
  Rect bounds_;
  State state_;
  std::vector<State> saved_;
  std::vector<Operation> ops_;
};

// Numbers as the descriptions write them: up to three decimals, no trailing zeros.
std::string describeNumber(double v);
std::string describeColor(const Color& c);

}  // namespace qvb::ui
