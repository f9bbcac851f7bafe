#pragma once
// The caps on every picture of the home page's cells: a hostile picture must
// not exhaust memory, nor a hanging host hold the workers. Pictures decode at
// most 4096 pixels on the longer side, bodies over 10 MB are refused, and a
// load ends after 10 s. A failed load keeps the placeholder (or nothing) and
// completes once with no picture.

#include <functional>
#include <memory>
#include <string>

#include "ui/ImageLoader.h"

namespace qvb::fnd {
class GlobalQueue;
class HttpClient;
class RunLoop;
}  // namespace qvb::fnd

namespace qvb {

ui::ImageLoader::Limits homePictureLimits();

// The picture at `url` into `view` through the shared image loader, under
// the caps; the newest address given to a view wins. Main thread.
void setHomeImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                  ui::ImagePtr placeholder = nullptr, ui::ImageLoader::Completion completion = {});

// Where an inline picture is fetched and decoded; all three outlive every
// load started with them (the app context's).
struct InlinePictureSource {
  fnd::HttpClient& http;
  fnd::GlobalQueue& queue;
  fnd::RunLoop& loop;
};

// An inline picture of a text line, under the caps, decoded on the global
// queue at most `maxPoints` points on its longer side at `screenScale`. The
// fetch holds no thread. `done` runs once on the main queue, never before
// this returns: with none for an empty or unloadable address, a failed
// request, a status outside 200-299 or no picture. Main thread.
void inlinePicture(const InlinePictureSource& source, const std::string& url, long long maxPoints,
                   double screenScale, std::function<void(ui::ImagePtr)> done);

}  // namespace qvb
