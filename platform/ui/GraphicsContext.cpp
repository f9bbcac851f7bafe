/*
 * Records drawing calls as a list of operations and writes that list out as text. Each fill,
 * stroke or text copies what it needs from the current state, so later changes to colours, dashes
 * or clips do not alter what is already recorded. Saving and restoring work on a stack of whole
 * states. The descriptions are built from describeNumber, which keeps the text stable against tiny
 * rounding differences.
 */
#include "ui/GraphicsContext.h"

#include <cmath>
#include <cstdio>

#include "ui/TraceText.h"
#include "ui/View.h"

namespace qvb::ui {

// Prints three decimals and then strips the tail: 2.5 goes from "2.500" to "2.5", and 10 goes from
// "10.000" through "10." to "10". The decimal point stops the stripping, so zeros of the whole
// part survive.
std::string describeNumber(double v) {
  if (std::fabs(v) < 0.0005) v = 0;  // no "-0"
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string describeColor(const Color& c) {
  return "rgba(" + describeNumber(c.red) + "," + describeNumber(c.green) + "," + describeNumber(c.blue) +
         "," + describeNumber(c.alpha) + ")";
}

namespace {

std::string describePoint(Point p) { return describeNumber(p.x) + "," + describeNumber(p.y); }

std::string describeDegrees(double radians) { return describeNumber(radians * 180 / M_PI); }

const char* capName(LineCap cap) {
  switch (cap) {
    case LineCap::Butt:
      return "butt";
    case LineCap::Round:
      return "round";
    case LineCap::Square:
      return "square";
  }
  return "butt";
}

}  // namespace

// Fields not named here keep their defaults. That matters for comparing paths, because element
// equality looks at all fields, including those the kind does not use.
void Path::moveTo(Point p) { elements_.push_back({Element::Kind::Move, p}); }

void Path::addLineTo(Point p) { elements_.push_back({Element::Kind::Line, p}); }

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Element e{Element::Kind::Arc, center, radius, startAngle, endAngle, clockwise};
  elements_.push_back(e);
}

void Path::addEllipseInRect(const Rect& rect) {
  Element e;
  e.kind = Element::Kind::Ellipse;
  e.rect = rect;
  elements_.push_back(e);
}

void Path::closeSubpath() { elements_.push_back({Element::Kind::Close}); }

Path Path::ellipse(const Rect& rect) {
  Path p;
  p.addEllipseInRect(rect);
  return p;
}

// The straight edge from the centre to the arc's start is not recorded as a line of its own; the
// elements are a move, an arc and a close.
Path Path::sector(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Path p;
  p.moveTo(center);
  p.addArc(center, radius, startAngle, endAngle, clockwise);
  p.closeSubpath();
  return p;
}

// Elements are joined by single spaces, and an empty path gives an empty string. Angles are
// written in degrees, with the sign between them telling the direction: a counterclockwise arc
// from 0 to -pi/2 around (30, 30) with radius 30 reads "arc(30,30 r=30 0<--90)".
std::string Path::description() const {
  std::string out;
  for (const auto& e : elements_) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case Element::Kind::Move:
        out += "move(" + describePoint(e.point) + ")";
        break;
      case Element::Kind::Line:
        out += "line(" + describePoint(e.point) + ")";
        break;
      case Element::Kind::Arc:
        out += "arc(" + describePoint(e.point) + " r=" + describeNumber(e.radius) + " " +
               describeDegrees(e.startAngle) + (e.clockwise ? ".." : "<-") + describeDegrees(e.endAngle) +
               ")";
        break;
      case Element::Kind::Ellipse:
        out += "ellipse(" + describePoint(e.rect.origin) + "," + describeNumber(e.rect.width()) + "," +
               describeNumber(e.rect.height()) + ")";
        break;
      case Element::Kind::Close:
        out += "close";
        break;
    }
  }
  return out;
}

GraphicsContext GraphicsContext::drawView(View& view) {
  GraphicsContext context(view.bounds());
  view.drawRect(context, view.bounds());
  // Cleared after drawing, so a mark set during drawRect is cleared as well.
  view.needsDisplay_ = false;
  return context;
}

void GraphicsContext::saveGState() { saved_.push_back(state_); }

// Brings back the clips along with the colours and line settings. Since clip() can only add a
// path, this is how a clip is lifted again.
void GraphicsContext::restoreGState() {
  if (saved_.empty()) return;
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

// Line width, cap and dash are left at the operation's defaults, as a fill does not use them.
void GraphicsContext::fillPath(const Path& path) {
  Operation op;
  op.kind = Operation::Kind::Fill;
  op.path = path;
  op.color = state_.fill;
  op.clips = state_.clips;
  ops_.push_back(std::move(op));
}

// Takes the whole line style by value, including the dash pattern, so one path can be stroked
// repeatedly with different settings.
void GraphicsContext::strokePath(const Path& path) {
  Operation op;
  op.kind = Operation::Kind::Stroke;
  op.path = path;
  op.color = state_.stroke;
  op.lineWidth = state_.lineWidth;
  op.lineCap = state_.cap;
  op.dash = state_.dash;
  op.dashPhase = state_.dashPhase;
  op.clips = state_.clips;
  ops_.push_back(std::move(op));
}

// Font and colour come from the arguments, not from the state: setFillColor has no effect on text.
// The clips in force still apply.
void GraphicsContext::drawText(const std::string& text, Point at, const Font& font, const Color& color) {
  Operation op;
  op.kind = Operation::Kind::Text;
  op.text = text;
  op.at = at;
  op.font = font;
  op.color = color;
  op.clips = state_.clips;
  ops_.push_back(std::move(op));
}

std::vector<std::string> GraphicsContext::describe() const {
  std::vector<std::string> lines;
  for (const auto& op : ops_) {
    std::string line;
    switch (op.kind) {
      case Operation::Kind::Fill:
        line = "fill " + op.path.description() + " " + describeColor(op.color);
        break;
      case Operation::Kind::Stroke:
        line = "stroke " + op.path.description() + " " + describeColor(op.color) +
               " width=" + describeNumber(op.lineWidth) + " cap=" + capName(op.lineCap);
        // A solid line gets no dash part at all, and a phase of zero is left out. Lengths 12 and
        // 10 with phase 3 give " dash=12,10@3".
        if (!op.dash.empty()) {
          line += " dash=";
          for (std::size_t i = 0; i < op.dash.size(); ++i)
            line += (i ? "," : "") + describeNumber(op.dash[i]);
          if (op.dashPhase != 0) line += "@" + describeNumber(op.dashPhase);
        }
        break;
      case Operation::Kind::Text:
        line = "text " + traceQuote(op.text) + " at (" + describePoint(op.at) + ") " + describeFont(op.font) +
               " " + describeColor(op.color);
        break;
    }
    // Clips end the line for all three kinds, in the order they were added.
    for (const auto& clip : op.clips) line += " clip[" + clip.description() + "]";
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace qvb::ui
