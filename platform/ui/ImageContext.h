#pragma once
// Drawing into a new image, as the phone's image contexts do: a transparent
// canvas of a size in points at a scale, on which colours are filled and
// images drawn, each combined with what is there by a blend mode. Colours
// are composited in premultiplied RGBA; image() is what has been drawn. Any
// thread; one context serves one thread at a time.

#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace qvb::ui {

// How a drawing (the source) combines with the canvas (the destination).
enum class BlendMode {
  Normal,         // the source over the destination
  Multiply,       // the colours multiplied: never lighter
  Screen,         // the inverses multiplied: never darker
  Overlay,        // multiply on dark destination colours, screen on light ones
  SourceAtop,     // the source over the destination, only where the destination is
  DestinationIn,  // the destination kept where the source is, by the source's alpha
};

class ImageContext {
 public:
  // A canvas of `size` points, that many times `scale` pixels (rounded).
  ImageContext(Size size, double scale);

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }

  // `rect` in points; the parts outside the canvas are left out.
  void fill(const Rect& rect, const Color& color, BlendMode mode = BlendMode::Normal);
  // The image stretched over `rect` (its first frame), its alpha multiplied
  // by `alpha`.
  void draw(const Image& image, const Rect& rect, BlendMode mode = BlendMode::Normal, double alpha = 1);

  // What has been drawn, at the context's scale; null for an empty canvas.
  ImagePtr image() const;

 private:
  struct Premultiplied {
    double r = 0, g = 0, b = 0, a = 0;
  };
  struct PixelRect {
    int x0, y0, x1, y1;  // x1, y1 exclusive; may reach outside the canvas
  };
  PixelRect toPixels(const Rect& rect) const;
  static Premultiplied blend(const Premultiplied& s, const Premultiplied& d, BlendMode mode);

  int width_ = 0, height_ = 0;
  double scale_ = 1;
  std::vector<Premultiplied> canvas_;
};

}  // namespace qvb::ui
