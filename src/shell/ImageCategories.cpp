#include "shell/ImageCategories.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "shell/AppContext.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb {

namespace {

constexpr unsigned char kQuantisationMarker = 0xDB;

double screenScale() {
  auto* ui = ui::UIContext::currentOrNull();
  return ui ? ui->screen().scale() : 1;
}

// The body of a successful synchronous reply; nullopt for a network error or
// a failed status, whose body is no part of the image.
std::optional<std::string> fetch(const fnd::HttpRequest& request) {
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return std::nullopt;
  auto result = ctx->httpClient().sendSynchronous(request);
  if (!result.ok() || result.response->status < 200 || result.response->status > 299) return std::nullopt;
  return std::move(result.response->body);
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

ImagePixelSize fullDownloadSize(const fnd::Url& url) {
  fnd::HttpRequest request;
  request.url = url.absoluteString();
  auto body = fetch(request);
  if (!body) return {};
  auto image = ui::Image::fromData(*body);
  if (!image) return {};
  return {static_cast<std::uint32_t>(image->pixelWidth()), static_cast<std::uint32_t>(image->pixelHeight())};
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

ImagePixelSize getPNGImageSizeWithRequest(fnd::HttpRequest& request) {
  request.headers.set("Range", "bytes=16-23");
  auto data = fetch(request);
  if (!data || data->size() != 8) return {};
  return {bigEndian32(*data, 0), bigEndian32(*data, 4)};
}

ImagePixelSize getGIFImageSizeWithRequest(fnd::HttpRequest& request) {
  request.headers.set("Range", "bytes=6-9");
  auto data = fetch(request);
  if (!data || data->size() != 4) return {};
  return {littleEndian16(*data, 0), littleEndian16(*data, 2)};
}

ImagePixelSize getJPGImageSizeWithRequest(fnd::HttpRequest& request) {
  request.headers.set("Range", "bytes=0-209");
  auto data = fetch(request);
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

ImagePixelSize getImageSizeWithURL(const fnd::Url& url) {
  auto* ctx = AppContext::currentOrNull();
  if (!ctx) return {};
  // Two blocking requests in a row would freeze the app.
  if (ctx->runLoop().isMainThread()) {
    fnd::log("getImageSizeWithURL: refused on the main thread");
    return {};
  }
  fnd::HttpRequest request;
  request.url = url.absoluteString();
  // The extension of the last path component, without its dot.
  std::string ext = fnd::asciiLowercase(std::filesystem::path(url.path()).extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  ImagePixelSize size;
  if (ext == "png") {
    size = getPNGImageSizeWithRequest(request);
  } else if (ext == "gif") {
    size = getGIFImageSizeWithRequest(request);
  } else {
    size = getJPGImageSizeWithRequest(request);
  }
  if (!size.isZero()) return size;
  return fullDownloadSize(url);
}

ImagePixelSize getImageSizeWithURL(std::string_view url) {
  auto parsed = fnd::Url::parse(url);
  if (!parsed) return {};
  return getImageSizeWithURL(*parsed);
}

}  // namespace qvb
