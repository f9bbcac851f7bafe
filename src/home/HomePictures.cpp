#include "home/HomePictures.h"

#include <algorithm>

#include "foundation/HttpClient.h"

namespace qvb {

ui::ImageLoader::Limits homePictureLimits() {
  ui::ImageLoader::Limits limits;
  limits.maxBytes = 10u << 20;
  limits.timeout = 10;
  limits.maxPixelSize = 4096;
  return limits;
}

void setHomeImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                  ui::ImagePtr placeholder, ui::ImageLoader::Completion completion) {
  ui::ImageLoader::shared().setImage(view, url, homePictureLimits(), std::move(placeholder),
                                     std::move(completion));
}

ui::ImagePtr inlinePicture(fnd::HttpClient& http, const std::string& url, long long maxPoints,
                           double screenScale) {
  if (maxPoints <= 0 || !(screenScale > 0) || !ui::ImageLoader::isLoadableAddress(url)) return nullptr;
  const ui::ImageLoader::Limits limits = homePictureLimits();
  fnd::HttpRequest request;
  request.url = url;
  request.timeout = limits.timeout;
  request.maxBodyBytes = limits.maxBytes;
  fnd::HttpResult result = http.sendSynchronous(request);
  if (!result.response || result.response->status < 200 || result.response->status > 299) return nullptr;
  ui::ImageLoader::Limits thumbnail = limits;
  const double pixels = static_cast<double>(maxPoints) * screenScale;
  thumbnail.maxPixelSize = static_cast<int>(std::min<double>(pixels, limits.maxPixelSize));
  if (thumbnail.maxPixelSize <= 0) return nullptr;
  ui::ImagePtr image = ui::ImageLoader::decode(result.response->body, thumbnail);
  return image ? image->withScale(screenScale) : nullptr;
}

}  // namespace qvb
