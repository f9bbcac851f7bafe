// Fuzzes the image-browse message a page posts to "browseImg" (any JSON)
// and the "OpenImages" body's "imgs" and "title": the tap read as photos and
// an index, the titles, the list read as photos.
//
// Beyond not crashing: one photo per entry of "url", so the index names the
// tapped picture; a photo has an address only when its entry is a text that
// parses as one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Value.h"
#include "services/media/WebImgBrowse.h"
#include "services/media/ZRQPhotoBrowser.h"

using namespace qvb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto body = fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!body) return 0;
  if (auto tap = WebImgBrowse::readTap(*body)) {
    const fnd::Value& urls = *fnd::member(*body, "url");
    if (tap->photos.size() != urls.size()) std::abort();
    for (std::size_t i = 0; i < urls.size(); ++i)
      if (tap->photos[i]->url() && !urls[i].is_string()) std::abort();
  }
  ZRQPhotoBrowser::titlesFromValue(*body);
  if (const fnd::Value* title = fnd::member(*body, "title")) ZRQPhotoBrowser::titlesFromValue(*title);
  if (const fnd::Value* imgs = fnd::member(*body, "imgs")) ZRQPhoto::photosWithAddresses(*imgs);
  return 0;
}
