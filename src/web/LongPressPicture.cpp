/*
 * Gets a picture's bytes from its address, then hands them to the picture queue to be decoded and
 * searched. Data addresses and good HTTP answers meet in readOffMain, which posts the result back
 * to the run loop. A failure also calls `done`, with an empty LongPressPicture rather than a null
 * pointer, so callers test `image`.
 */
#include "web/LongPressPicture.h"

#include "core/AppContext.h"
#include "core/PictureQueue.h"
#include "foundation/DataUrl.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "ui/BarcodeReader.h"
#include "ui/ImageLoader.h"

namespace qvb {

namespace {

using Done = std::function<void(std::shared_ptr<LongPressPicture>)>;

// Decodes on the picture queue and answers on the main one.
void readOffMain(std::string bytes, std::int64_t maxPixels, Done done) {
  // The context is looked up before queueing; the queued work keeps only a reference to its run
  // loop, which must outlive that work.
  AppContext& ctx = AppContext::current();
  PictureQueue::of(ctx).async(
      [&loop = ctx.runLoop(), bytes = std::move(bytes), maxPixels, done = std::move(done)] {
        auto picture = LongPressPicture::read(bytes, maxPixels);
        loop.post([picture, done] { done(picture); });
      });
}

}  // namespace

std::shared_ptr<LongPressPicture> LongPressPicture::read(std::string bytes, std::int64_t maxPixels) {
  auto picture = std::make_shared<LongPressPicture>();
  picture->image = ui::Image::fromDataLimited(bytes, maxPixels);
  if (!picture->image) return picture;
  // The menu offers to read a QR code, and only that.
  if (auto found = ui::BarcodeReader::readImage(*picture->image, ui::BarcodeReader::Mode::QRCodeOnly))
    picture->code = found->text;
  // Moved last, because the decoder reads the bytes first. A picture that failed to decode has
  // returned by now with `bytes` empty.
  picture->bytes = std::move(bytes);
  return picture;
}

void LongPressPicture::load(const std::string& address, Done done, Limits limits) {
  AppContext& ctx = AppContext::current();
  if (auto bytes = fnd::dataUrlBytes(address)) {
    readOffMain(std::move(*bytes), limits.maxPixels, std::move(done));
    return;
  }
  if (!ui::ImageLoader::isLoadableAddress(address)) {
    fnd::log("long press: the picture's address is neither http(s) nor data");
    // Posted rather than called, so `done` does not run before load has returned.
    ctx.runLoop().post([done = std::move(done)] { done(std::make_shared<LongPressPicture>()); });
    return;
  }
  fnd::HttpRequest request;
  request.url = address;
  request.timeout = limits.timeout;
  request.maxBodyBytes = limits.maxBytes;
  ctx.httpClient().send(std::move(request),
                        [done = std::move(done), maxPixels = limits.maxPixels](
                            const std::shared_ptr<const fnd::HttpOperation>&, const fnd::HttpResult& result) {
                          const auto& response = result.response;
                          // A missing response and a status outside 200 to 299 end alike, so the
                          // body of an error page is never decoded as a picture.
                          if (!response || response->status < 200 || response->status > 299) {
                            fnd::log("long press: the picture did not load");
                            done(std::make_shared<LongPressPicture>());
                            return;
                          }
                          readOffMain(response->body, maxPixels, done);
                        });
}

}  // namespace qvb
