#include "shell/ImageCategories.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <string>

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "ui/ImageLoader.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb {

namespace {

constexpr unsigned char kQuantisationMarker = 0xDB;

double screenScale() {
  auto* ui = ui::UIContext::currentOrNull();
  return ui ? ui->screen().scale() : 1;
}

using Body = std::optional<std::string>;

// The body of a successful reply, on the main queue; nullopt for a network
// error or a failed status, whose body is no part of the image.
void fetch(AppContext& ctx, fnd::HttpRequest request, std::function<void(Body)> got) {
  ctx.httpClient().send(std::move(request), [got = std::move(got)](auto, const fnd::HttpResult& result) {
    if (!result.ok() || result.response->status < 200 || result.response->status > 299)
      return got(std::nullopt);
    got(result.response->body);
  });
}

std::uint32_t byteAt(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::uint32_t bigEndian16(const std::string& s, std::size_t i) {
  return byteAt(s, i) << 8 | byteAt(s, i + 1);
}

std::uint32_t bigEndian32(const std::string& s, std::size_t i) {
  return bigEndian16(s, i) << 16 | bigEndian16(s, i + 2);
}

std::uint32_t littleEndian16(const std::string& s, std::size_t i) {
  return byteAt(s, i) | byteAt(s, i + 1) << 8;
}

// The size of the whole picture, decoded on the global queue under the
// image loader's caps.
void fullDownloadSize(AppContext& ctx, const fnd::Url& url, ImageSizeAnswer answer) {
  const ui::ImageLoader::Limits limits;
  fnd::HttpRequest request;
  request.url = url.absoluteString();
  request.maxBodyBytes = limits.maxBytes;
  fetch(ctx, std::move(request), [&ctx, limits, answer = std::move(answer)](Body body) {
    if (!body) return answer({});
    ctx.globalQueue().async([&ctx, limits, body = std::move(*body), answer] {
      ImagePixelSize size;
      if (auto image = ui::ImageLoader::decode(body, limits))
        size = {static_cast<std::uint32_t>(image->pixelWidth()),
                static_cast<std::uint32_t>(image->pixelHeight())};
      ctx.runLoop().post([size, answer] { answer(size); });
    });
  });
}

// The zero size on the main queue, for a probe that sends nothing.
void answerZero(ImageSizeAnswer answer) {
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) {
    fnd::log("image size probe: no app context");
    return;
  }
  ctx->runLoop().post([answer = std::move(answer)] { answer({}); });
}

// Sends the request with `range` set on it and reads the body with `read`.
void rangeProbe(fnd::HttpRequest& request, const char* range, ImagePixelSize (*read)(const Body& data),
                ImageSizeAnswer answer) {
  request.headers.set("Range", range);
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return answerZero(std::move(answer));
  fetch(*ctx, request, [read, answer = std::move(answer)](const Body& data) { answer(read(data)); });
}

ImagePixelSize pngSize(const Body& data) {
  if (!data || data->size() != 8) return {};
  return {bigEndian32(*data, 0), bigEndian32(*data, 4)};
}

ImagePixelSize gifSize(const Body& data) {
  if (!data || data->size() != 4) return {};
  return {littleEndian16(*data, 0), littleEndian16(*data, 2)};
}

ImagePixelSize jpgSize(const Body& data) {
  if (!data || data->size() < 98) return {};
  const std::string& d = *data;
  // A short head: the start-of-frame after one quantisation table.
  if (d.size() < 210) return {bigEndian16(d, 96), bigEndian16(d, 94)};
  // The usual application header followed by a quantisation table; a second
  // table in its own segment moves the start-of-frame further on.
  if (byteAt(d, 21) != kQuantisationMarker) return {};
  if (byteAt(d, 90) == kQuantisationMarker) return {bigEndian16(d, 165), bigEndian16(d, 163)};
  return {bigEndian16(d, 96), bigEndian16(d, 94)};
}

}  // namespace

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tint) {
  return imageWithTintColor(image, tint, BlendMode::DestinationIn);
}

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tint, BlendMode blendMode) {
  if (!image) return nullptr;
  ui::Rect all({0, 0}, image->size());
  ui::ImageContext context(image->size(), screenScale());
  context.fill(all, tint);
  context.draw(*image, all, blendMode, 1);
  // The blend may have covered the transparent parts; the image's own alpha
  // cuts them out again.
  if (blendMode != BlendMode::DestinationIn) context.draw(*image, all, BlendMode::DestinationIn, 1);
  return context.image();
}

ui::ImagePtr getThumImgOfImgIOWithData(const std::vector<std::uint8_t>& data, long long withMaxPixelSize) {
  if (data.empty() || withMaxPixelSize <= 0) return nullptr;
  double s = screenScale();
  float pixels = static_cast<float>(withMaxPixelSize) * static_cast<float>(s);
  // A size past what an int holds asks for the image at full size anyway.
  int maxPixelSize = pixels >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(pixels);
  if (maxPixelSize <= 0) return nullptr;
  return ui::Image::thumbnail(data, maxPixelSize, s);
}

void getPNGImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer) {
  rangeProbe(request, "bytes=16-23", pngSize, std::move(answer));
}

void getGIFImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer) {
  rangeProbe(request, "bytes=6-9", gifSize, std::move(answer));
}

void getJPGImageSizeWithRequest(fnd::HttpRequest& request, ImageSizeAnswer answer) {
  rangeProbe(request, "bytes=0-209", jpgSize, std::move(answer));
}

void getImageSizeWithURL(const fnd::Url& url, ImageSizeAnswer answer) {
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return answerZero(std::move(answer));
  fnd::HttpRequest request;
  request.url = url.absoluteString();
  // The extension of the last path component, without its dot.
  std::string ext = fnd::asciiLowercase(std::filesystem::path(url.path()).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  auto probe = ext == "png"   ? getPNGImageSizeWithRequest
               : ext == "gif" ? getGIFImageSizeWithRequest
                              : getJPGImageSizeWithRequest;
  probe(request, [ctx, url, answer = std::move(answer)](ImagePixelSize size) {
    if (!size.isZero()) return answer(size);
    fullDownloadSize(*ctx, url, answer);
  });
}

void getImageSizeWithURL(std::string_view url, ImageSizeAnswer answer) {
  auto parsed = fnd::Url::parse(url);
  if (!parsed) return answerZero(std::move(answer));
  getImageSizeWithURL(*parsed, std::move(answer));
}

}  // namespace qvb
