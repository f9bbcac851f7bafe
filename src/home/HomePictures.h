#pragma once
// The caps on every picture of the home page's cells: a hostile picture must
// not exhaust memory, nor a hanging host hold the workers. Pictures decode at
// most 4096 pixels on the longer side, bodies over 10 MB are refused, and a
// connection idle for 10 s ends the load. A failed load keeps the
// placeholder (or nothing) and completes once with no picture.

#include <memory>
#include <string>

#include "ui/ImageLoader.h"

namespace qvb::fnd {
class HttpClient;
}

namespace qvb {

ui::ImageLoader::Limits homePictureLimits();

// The picture at `url` into `view` through the shared image loader, under
// the caps; the newest address given to a view wins. Main thread.
void setHomeImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                  ui::ImagePtr placeholder = nullptr, ui::ImageLoader::Completion completion = {});

// An inline picture of a text line: fetched synchronously, under the caps,
// decoded at most `maxPoints` points on its longer side at `screenScale`.
// None for an empty or unloadable address, a failed request, a status
// outside 200-299 or no picture. Never on the main thread.
ui::ImagePtr inlinePicture(fnd::HttpClient& http, const std::string& url, long long maxPoints,
                           double screenScale);

}  // namespace qvb
