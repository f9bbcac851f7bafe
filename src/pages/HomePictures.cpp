/*
 * Loads the home page's pictures along two routes under one set of caps. One hands a view to the
 * shared image loader; the other fetches the body itself, decodes it on the global queue and posts
 * the picture to the run loop.
 */
#include "pages/HomePictures.h"

#include <algorithm>

#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "foundation/RunLoop.h"

namespace qvb {

ui::ImageLoader::Limits homePictureLimits() {
  ui::ImageLoader::Limits limits;
  // 10 << 20 is 10 * 1,048,576 = 10,485,760 bytes.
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

void inlinePicture(const InlinePictureSource& source, const std::string& url, long long maxPoints,
                   double screenScale, std::function<void(ui::ImagePtr)> done) {
  fnd::RunLoop& loop = source.loop;
  const ui::ImageLoader::Limits limits = homePictureLimits();
  ui::ImageLoader::Limits thumbnail = limits;
  const double pixels = static_cast<double>(maxPoints) * screenScale;
  // Clamped as a double before the cast, because converting an out-of-range double to int is
  // undefined. At scale 3, 100 points give 300 pixels and 5000 points give 4096; a zero, negative
  // or NaN product gives 0 and is turned away below.
  thumbnail.maxPixelSize = pixels > 0 ? static_cast<int>(std::min<double>(pixels, limits.maxPixelSize)) : 0;
  if (thumbnail.maxPixelSize <= 0 || !(screenScale > 0) || !ui::ImageLoader::isLoadableAddress(url)) {
    loop.post([done = std::move(done)] { done(nullptr); });
    return;
  }
  fnd::HttpRequest request;
  request.url = url;
  request.timeout = limits.timeout;
  request.maxBodyBytes = limits.maxBytes;
  // Captures the queue and loop themselves, not `source`, which may be gone by the time the
  // response arrives.
  source.http.send(std::move(request), [&queue = source.queue, &loop, thumbnail, screenScale,
                                        done = std::move(done)](auto, const fnd::HttpResult& result) {
    if (!result.response || result.response->status < 200 || result.response->status > 299) {
      done(nullptr);
      return;
    }
    // Decoding is CPU work under the caps: the global queue's, never the
    // main thread's.
    queue.async([&loop, body = result.response->body, thumbnail, screenScale, done] {
      ui::ImagePtr image = ui::ImageLoader::decode(body, thumbnail);
      if (image) image = image->withScale(screenScale);
      loop.post([image = std::move(image), done] { done(image); });
    });
  });
}

}  // namespace qvb
