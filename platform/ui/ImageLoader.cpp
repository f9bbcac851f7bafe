/*
 * Brings a picture from an address to a caller by way of memory, disk and network. A load takes a
 * generation number, which becomes its target's current one, then answers at once from memory or
 * goes on to a fetch. The fetch reads the disk on the background queue, returns to the main loop
 * to send the request, decodes and stores the body on the queue, and comes back to the main loop
 * to fill the memory cache and deliver. Delivery compares generations, so a replaced or cancelled
 * load stays silent.
 */
#include "ui/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "foundation/Crypto.h"
#include "foundation/Files.h"
#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Url.h"
#include "ui/PictureHeader.h"
#include "ui/PictureMemory.h"
#include "ui/UIContext.h"

namespace qvb::ui {

static_assert(ImageLoader::Limits{}.maxPixels == kMaxPicturePixels,
              "one pixel cap for pictures from outside");

namespace {
// Decoded pictures kept in memory, in bytes of pixels.
constexpr std::size_t kMemoryCost = 64u << 20;

}  // namespace

// What the loads in flight share with the loader; they hold it weakly, so a
// loader that has gone ends them. Main thread, except `diskFolder`.
struct ImageLoader::State {
  // The latest generation of each target with a load in flight; the entry goes when that load is
  // delivered or cancelled.
  std::map<Target, std::uint64_t> current;
  std::uint64_t nextGeneration = 1;
  std::map<std::string, ImagePtr> memory;
  // Addresses in the order they were stored, oldest first. It changes together with memory, and
  // memoryCost is the sum over the same entries.
  std::deque<std::string> memoryOrder;
  std::size_t memoryCost = 0;

  bool isCurrent(Target target, std::uint64_t generation) const {
    // A load without an object competes with none, so it stays current and cannot be cancelled.
    // After generations 7 and 8 for one view, the map holds 8 and 7 no longer matches.
    if (!target.object) return true;
    auto it = current.find(target);
    return it != current.end() && it->second == generation;
  }

  void store(const std::string& url, const ImagePtr& image) {
    if (!image || memory.count(url)) return;
    const std::size_t cost = static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4;
    // A picture over the whole budget would empty the cache and still not fit. The budget is
    // 67,108,864 bytes: 4096 x 4096 pixels fill it exactly, while 40,000,000 pixels cost
    // 160,000,000 and are not kept.
    if (cost > kMemoryCost) return;
    // The oldest stored goes first; being read does not move a picture back in the line.
    while (memoryCost + cost > kMemoryCost && !memoryOrder.empty()) {
      auto oldest = memory.find(memoryOrder.front());
      memoryOrder.pop_front();
      if (oldest == memory.end()) continue;
      memoryCost -=
          static_cast<std::size_t>(oldest->second->pixelWidth()) * oldest->second->pixelHeight() * 4;
      memory.erase(oldest);
    }
    memory.emplace(url, image);
    memoryOrder.push_back(url);
    memoryCost += cost;
  }

  // The load ends: its completion runs when it is still the target's latest.
  void deliver(Target target, std::uint64_t generation, const Completion& completion, ImagePtr image) {
    if (!isCurrent(target, generation)) return;
    // The entry goes before the completion runs, because the completion may start a new load for
    // the same target, and erasing afterwards would drop that load.
    if (target.object) current.erase(target);
    if (completion) completion(std::move(image));
  }
};

ImagePtr ImageLoader::decode(std::string_view bytes, const Limits& limits) {
  ImagePtr image = Image::fromDataLimited(bytes, limits.maxPixels);
  const int longer = image ? std::max(image->pixelWidth(), image->pixelHeight()) : 0;
  if (limits.maxPixelSize <= 0 || longer <= limits.maxPixelSize) return image;
  // With a limit of 1000, 4000 x 3000 gives f = 0.25 and 1000 x 750. The floor of 1 is for thin
  // pictures: 5000 x 2 gives a height of 0.4, which would round to 0 and make resized() return
  // null.
  const double f = static_cast<double>(limits.maxPixelSize) / longer;
  return image->resized({std::max(1.0, std::round(image->pixelWidth() * f)),
                         std::max(1.0, std::round(image->pixelHeight() * f))});
}

ImageLoader::ImageLoader(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue, fnd::HttpClient& http,
                         std::filesystem::path diskFolder, Limits limits)
    : mainLoop_(mainLoop),
      queue_(queue),
      http_(http),
      diskFolder_(std::move(diskFolder)),
      limits_(limits),
      state_(std::make_shared<State>()) {
  keepPictureMemory();
}

// Releases the one lasting strong reference to the state, so callbacks that run later find their
// weak pointer expired and stop.
ImageLoader::~ImageLoader() = default;

ImageLoader& ImageLoader::shared() {
  ImageLoader* loader = UIContext::current().imageLoader();
  if (!loader) {
    fnd::log("ImageLoader::shared() called with no image loader installed");
    std::abort();
  }
  return *loader;
}

bool ImageLoader::isLoadableAddress(const std::string& url) {
  std::optional<fnd::Url> parsed = fnd::Url::parse(url);
  return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https") && !parsed->host().empty();
}

std::filesystem::path ImageLoader::diskCachePath(const std::string& url) const {
  // The hash gives a name of fixed length, free of slashes and other characters an address may
  // hold. The address is hashed as written, so two spellings of it have two files.
  return diskFolder_ / fnd::md5Hex(url);
}

bool ImageLoader::diskImageExistsNow(const std::string& url) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(diskCachePath(url), ec);
}

void ImageLoader::diskImageExists(const std::string& url, std::function<void(bool)> answer) {
  // The path is worked out here, so the queued work needs nothing from the loader object and can
  // still run if the loader goes first.
  queue_.async([path = diskCachePath(url), &loop = mainLoop_, weak = std::weak_ptr<State>(state_),
                answer = std::move(answer)] {
    std::error_code ec;
    bool stored = std::filesystem::is_regular_file(path, ec);
    loop.post([weak, answer, stored] {
      if (weak.lock() && answer) answer(stored);
    });
  });
}

ImagePtr ImageLoader::imageFromMemoryCache(const std::string& url) const {
  auto it = state_->memory.find(url);
  return it == state_->memory.end() ? nullptr : it->second;
}

void ImageLoader::clearMemory() {
  state_->memory.clear();
  state_->memoryOrder.clear();
  state_->memoryCost = 0;
}

bool ImageLoader::clearDisk() {
  std::error_code ec;
  // Removes the folder itself too; a folder that was never made counts as cleared.
  std::filesystem::remove_all(diskFolder_, ec);
  return !std::filesystem::exists(diskFolder_, ec);
}

// Without an entry no generation matches. Work already started may still run on and fill the
// caches; only its callbacks are dropped.
void ImageLoader::cancel(Target target) { state_->current.erase(target); }

void ImageLoader::loadImage(const std::string& url, Progress progress, Completion completion) {
  loadImage(Target{}, url, std::move(progress), std::move(completion));
}

void ImageLoader::loadImage(Target target, const std::string& url, Progress progress, Completion completion) {
  loadImage(target, url, limits_, std::move(progress), std::move(completion));
}

void ImageLoader::loadImage(Target target, const std::string& url, const Limits& limits, Progress progress,
                            Completion completion) {
  const std::uint64_t generation = state_->nextGeneration++;
  // Registered before the address and the memory cache are looked at, so even a rejected address
  // or an instant hit ends the target's older load.
  if (target.object) state_->current[target] = generation;
  if (!isLoadableAddress(url)) {
    fnd::log("image not loaded: not an http(s) address");
    mainLoop_.post(
        [weak = std::weak_ptr<State>(state_), target, generation, completion = std::move(completion)] {
          if (auto state = weak.lock()) state->deliver(target, generation, completion, nullptr);
        });
    return;
  }
  if (ImagePtr cached = imageFromMemoryCache(url)) {
    state_->deliver(target, generation, completion, std::move(cached));
    return;
  }
  fetch(generation, target, url, limits, std::move(progress), std::move(completion));
}

void ImageLoader::fetch(std::uint64_t generation, Target target, const std::string& url, const Limits& limits,
                        Progress progress, Completion completion) {
  std::weak_ptr<State> weak = state_;
  // The disk cache is read off the main thread; a miss goes to the network.
  // Background work reaches the loader only through the main queue, where
  // `weak` tells whether it still stands.
  queue_.async([this, &loop = mainLoop_, weak, generation, target, url, progress = std::move(progress),
                completion = std::move(completion), path = diskCachePath(url), limits]() mutable {
    if (std::optional<std::string> bytes = fnd::readFile(path)) {
      // A file that does not decode under these limits falls through to the network, and a good
      // download then replaces it.
      if (ImagePtr image = decode(*bytes, limits)) {
        loop.post([weak, generation, target, url, completion, image] {
          auto state = weak.lock();
          if (!state) return;
          // Stored before the generation is checked: a picture whose target has moved on can still
          // serve the next load of its address.
          state->store(url, image);
          state->deliver(target, generation, completion, image);
        });
        return;
      }
    }
    loop.post([this, weak, generation, target, url, limits, progress, completion] {
      auto state = weak.lock();
      // A load replaced or cancelled while the disk was read sends no request.
      if (!state || !state->isCurrent(target, generation)) return;
      fnd::HttpRequest request;
      request.url = url;
      request.timeout = limits.timeout;
      request.maxBodyBytes = limits.maxBytes;
      if (progress)
        request.bodyProgress = [weak, &loop = mainLoop_, generation, target, progress](
                                   std::int64_t received, std::int64_t expected) {
          loop.post([weak, generation, target, progress, received, expected] {
            auto state = weak.lock();
            if (state && state->isCurrent(target, generation)) progress(received, expected);
          });
        };
      http_.send(std::move(request),
                 [this, weak, generation, target, url, limits, completion](
                     const std::shared_ptr<const fnd::HttpOperation>&, const fnd::HttpResult& result) {
                   auto state = weak.lock();
                   if (!state) return;
                   const bool good = result.response && result.response->status >= 200 &&
                                     result.response->status <= 299 && !result.response->body.empty();
                   if (!good) {
                     state->deliver(target, generation, completion, nullptr);
                     return;
                   }
                   // Decoding and the disk store run off the main thread.
                   queue_.async([&loop = mainLoop_, weak, generation, target, url, completion,
                                 body = result.response->body, path = diskCachePath(url), limits] {
                     ImagePtr image = decode(body, limits);
                     if (image) {
                       // The body is stored as received, so a later load can decode it under other
                       // limits. A failed write is only logged; the picture is still delivered.
                       if (fnd::WriteResult written = fnd::writeFileAtomic(path, body); !written)
                         fnd::log("image not stored on disk: " + written.error);
                     }
                     loop.post([weak, generation, target, url, completion, image] {
                       auto state = weak.lock();
                       if (!state) return;
                       state->store(url, image);
                       state->deliver(target, generation, completion, image);
                     });
                   });
                 });
    });
  });
}

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                           ImagePtr placeholder, Completion completion, Progress progress) {
  if (!view) return;
  // The placeholder must be set first: a memory hit runs the completion inside loadImage, and
  // setting it later would cover the picture.
  view->setImage(std::move(placeholder));
  std::weak_ptr<ImageView> weakView = view;
  // The view's address serves only as a key. The caller's completion runs even when the view has
  // gone or the picture is null.
  loadImage(Target{view.get(), 0}, url, std::move(progress),
            [weakView, completion = std::move(completion)](const ImagePtr& image) {
              auto v = weakView.lock();
              if (v && image) v->setImage(image);
              if (completion) completion(image);
            });
}

void ImageLoader::setImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                           const Limits& limits, ImagePtr placeholder, Completion completion) {
  if (!view) return;
  view->setImage(std::move(placeholder));
  std::weak_ptr<ImageView> weakView = view;
  loadImage(Target{view.get(), 0}, url, limits, {},
            [weakView, completion = std::move(completion)](const ImagePtr& image) {
              auto v = weakView.lock();
              if (v && image) v->setImage(image);
              if (completion) completion(image);
            });
}

void ImageLoader::setImage(const std::shared_ptr<Button>& button, const std::string& url, ControlState state,
                           ImagePtr placeholder, Completion completion) {
  if (!button) return;
  button->setImage(std::move(placeholder), state);
  std::weak_ptr<Button> weakButton = button;
  // Adding the state to 1 gives different states different slots, so loads for two states of one
  // button do not replace each other.
  loadImage(Target{button.get(), 1 + static_cast<int>(state)}, url, {},
            [weakButton, state, completion = std::move(completion)](const ImagePtr& image) {
              auto b = weakButton.lock();
              if (b && image) b->setImage(image, state);
              if (completion) completion(image);
            });
}

}  // namespace qvb::ui
