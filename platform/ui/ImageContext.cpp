/*
 * Composites fills and images onto a grid of premultiplied pixels held as doubles, row after row
 * from the top. Both drawing calls turn their rectangle into pixel edges, clip it to the canvas,
 * build a premultiplied source for each pixel and pass it through the same blend step, whose
 * result replaces the canvas pixel. Later calls therefore build on earlier ones. Rounding to bytes
 * and dividing out the alpha wait until the picture is taken, which leaves the canvas unchanged.
 */
#include "ui/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qvb::ui {

namespace {

// The negated test also sends NaN to 0. At scale 3, 10.5 points give 31.5, rounded to 32 pixels;
// 100000 is the ceiling.
int toPixelCount(double points, double scale) {
  double pixels = std::round(points * scale);
  if (!(pixels > 0)) return 0;
  return pixels > 1e5 ? 100000 : static_cast<int>(pixels);
}

std::uint8_t toByte(double unit) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255));
}

// The separable blend of one colour component, unpremultiplied: cb is the
// destination's, cs the source's.
double separable(BlendMode mode, double cb, double cs) {
  switch (mode) {
    case BlendMode::Multiply:
      return cb * cs;
    case BlendMode::Screen:
      return cb + cs - cb * cs;
    case BlendMode::Overlay:
      return cb <= 0.5 ? 2 * cs * cb : 1 - 2 * (1 - cs) * (1 - cb);
    default:
      return cs;
  }
}

}  // namespace

// The canvas size is read from width_ and height_, so both must stay declared before canvas_.
ImageContext::ImageContext(Size size, double scale)
    : width_(toPixelCount(size.width, scale)),
      height_(toPixelCount(size.height, scale)),
      scale_(scale > 0 ? scale : 1),
      canvas_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

ImageContext::PixelRect ImageContext::toPixels(const Rect& rect) const {
  auto at = [this](double v) {
    // Each edge is rounded by itself, so rectangles that share an edge in points share it in
    // pixels, with no gap or overlap.
    double p = std::round(v * scale_);
    return static_cast<int>(std::clamp(p, -1e5, 1e5));
  };
  return {at(rect.minX()), at(rect.minY()), at(rect.maxX()), at(rect.maxY())};
}

ImageContext::Premultiplied ImageContext::blend(const Premultiplied& s, const Premultiplied& d,
                                                BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal:
      return {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a)};
    case BlendMode::SourceAtop:
      return {s.r * d.a + d.r * (1 - s.a), s.g * d.a + d.g * (1 - s.a), s.b * d.a + d.b * (1 - s.a), d.a};
    case BlendMode::DestinationIn:
      return {d.r * s.a, d.g * s.a, d.b * s.a, d.a * s.a};
    case BlendMode::Multiply:
    case BlendMode::Screen:
    case BlendMode::Overlay: {
      // Where both are there the blended colour shows; elsewhere each shows
      // through the other's transparency.
      auto component = [&](double sc, double dc) {
        // separable() takes plain colours, so the alpha is divided out first; the guard avoids
        // dividing by zero. Opaque 0.5 multiplied onto opaque 0.4 gives 0 + 0 + 0.2.
        double both = s.a > 0 && d.a > 0 ? s.a * d.a * separable(mode, dc / d.a, sc / s.a) : 0;
        return sc * (1 - d.a) + dc * (1 - s.a) + both;
      };
      return {component(s.r, d.r), component(s.g, d.g), component(s.b, d.b), s.a + d.a - s.a * d.a};
    }
  }
  return d;
}

void ImageContext::fill(const Rect& rect, const Color& color, BlendMode mode) {
  PixelRect p = toPixels(rect);
  double a = std::clamp(color.alpha, 0.0, 1.0);
  Premultiplied s{color.red * a, color.green * a, color.blue * a, a};
  // Pixels outside the rectangle stay as they are in every mode, DestinationIn included.
  for (int y = std::max(0, p.y0); y < std::min(height_, p.y1); ++y)
    for (int x = std::max(0, p.x0); x < std::min(width_, p.x1); ++x) {
      auto& d = canvas_[static_cast<std::size_t>(y) * width_ + x];
      d = blend(s, d, mode);
    }
}

void ImageContext::draw(const Image& image, const Rect& rect, BlendMode mode, double alpha) {
  PixelRect p = toPixels(rect);
  int w = p.x1 - p.x0, h = p.y1 - p.y0;
  if (w <= 0 || h <= 0) return;
  std::vector<std::uint8_t> source = image.rgbaPixels(w, h);
  if (source.size() != static_cast<std::size_t>(w) * h * 4) return;
  double k = std::clamp(alpha, 0.0, 1.0) / 255;
  for (int y = std::max(0, p.y0); y < std::min(height_, p.y1); ++y)
    for (int x = std::max(0, p.x0); x < std::min(width_, p.x1); ++x) {
      // The source covers the whole rectangle, clipped parts too: with x0 at -3, canvas column 0
      // reads source column 3.
      const std::uint8_t* px = &source[(static_cast<std::size_t>(y - p.y0) * w + (x - p.x0)) * 4];
      double a = px[3] * k;
      Premultiplied s{px[0] / 255.0 * a, px[1] / 255.0 * a, px[2] / 255.0 * a, a};
      auto& d = canvas_[static_cast<std::size_t>(y) * width_ + x];
      d = blend(s, d, mode);
    }
}

ImagePtr ImageContext::image() const {
  if (canvas_.empty()) return nullptr;
  std::vector<std::uint8_t> rgba(canvas_.size() * 4);
  for (std::size_t i = 0; i < canvas_.size(); ++i) {
    const Premultiplied& c = canvas_[i];
    double a = std::clamp(c.a, 0.0, 1.0);
    std::uint8_t* out = &rgba[i * 4];
    out[3] = toByte(a);
    // A tiny alpha such as 0.001 rounds to 0 here, and its four bytes stay zero.
    if (out[3] == 0) continue;  // fully transparent: no colour to keep
    out[0] = toByte(c.r / a);
    out[1] = toByte(c.g / a);
    out[2] = toByte(c.b / a);
  }
  return Image::fromRGBA(width_, height_, rgba, scale_);
}

}  // namespace qvb::ui
