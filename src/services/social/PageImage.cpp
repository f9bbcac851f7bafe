/*
 * Gets picture bytes by address and decodes bytes into a picture, as two separate steps. Each
 * answers through a callback, and a failure travels as an absent value, so what fetch reports can
 * go to decode unchecked.
 */
#include "services/social/PageImage.h"

#include "core/AppContext.h"
#include "core/PictureQueue.h"
#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "ui/ImageLoader.h"
#include "ui/PictureHeader.h"

namespace qvb {

void PageImage::fetch(const std::string& url, Done done) {
  auto& ctx = AppContext::current();
  if (!ui::ImageLoader::isLoadableAddress(url)) {
    if (!url.empty()) fnd::log("page image: only http(s) addresses are fetched");
    ctx.runLoop().post([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  fnd::HttpRequest request;
  request.url = url;
  request.timeout = kTimeout;
  request.maxBodyBytes = kMaxBytes;
  ctx.httpClient().send(std::move(request), [done = std::move(done)](auto, const fnd::HttpResult& result) {
    // A reply that arrives intact with status 404 still counts as no bytes.
    if (!result.ok() || result.response->status < 200 || result.response->status > 299) {
      done(std::nullopt);
      return;
    }
    const std::string& body = result.response->body;
    done(fnd::Bytes(std::vector<std::uint8_t>(body.begin(), body.end())));
  });
}

void PageImage::decode(const std::optional<fnd::Bytes>& bytes, std::function<void(ui::ImagePtr)> done) {
  auto& ctx = AppContext::current();
  // The bytes are copied into the task because the caller's may be gone when it runs.
  PictureQueue::of(ctx).async([bytes, done = std::move(done), &loop = ctx.runLoop()] {
    ui::ImagePtr image;
    // Absent and empty bytes skip the decoder and leave the picture null, which is still posted.
    if (bytes && !bytes->empty())
      image = ui::Image::fromDataLimited(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
          ui::kMaxPicturePixels);
    loop.post([done, image] { done(image); });
  });
}

}  // namespace qvb
