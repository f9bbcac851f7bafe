#pragma once
// Image helpers: tinting, thumbnails from data, and the pixel size of a
// remote image found from its first bytes.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/Url.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageContext.h"

namespace qvb {

// How the image is drawn over the tint colour.
using BlendMode = ui::BlendMode;

// The image's shape filled with `tint` (destination-in). Main thread.
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tint);
// A new image of the same size at the screen's scale: `tint` everywhere,
// the image drawn over it with `blendMode`, then (unless that was
// destination-in already) the image's alpha masking the result. None for no
// image. Main thread.
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tint, BlendMode blendMode);

// A thumbnail of image data at most `withMaxPixelSize` points on the longer
// side, that is that many times the screen scale in pixels, decoded at that
// size; its scale is the screen's. None for empty or unreadable data or a
// size not above 0.
ui::ImagePtr getThumImgOfImgIOWithData(const std::vector<std::uint8_t>& data, long long withMaxPixelSize);

// A pixel size; zero when unknown.
struct ImagePixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool isZero() const { return width == 0 && height == 0; }
  bool operator==(const ImagePixelSize&) const = default;
};

// Receives a probe's size on the main queue.
using ImageSizeAnswer = std::function<void(ImagePixelSize size)>;

// The pixel size of the image at an address, from a few bytes asked for by
// "Range" (by the path extension: "png", "gif", else JPEG), else from the
// whole file (at most 20 MB) decoded off the main thread under the image
// loader's pixel cap. The zero size for a text that is not an address, or any
// failure. The requests of the app's HTTP client go one after the other and
// hold no thread; `answer` runs once on the main queue, never before this
// returns. Main thread, with an app context.
void getImageSizeWithURL(const fnd::Url& url, ImageSizeAnswer answer);
void getImageSizeWithURL(std::string_view url, ImageSizeAnswer answer);

// The readers: each sets "Range" on the caller's request, sends a copy and
// reads the reply; the zero size unless the reply succeeds with the length
// the format needs. Answered as above. Main thread, with an app context.
void getPNGImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer);
void getGIFImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer);
void getJPGImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer);

}  // namespace qvb
