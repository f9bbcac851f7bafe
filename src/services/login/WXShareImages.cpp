/*
 * Collects the pictures behind a list of addresses, one after another, and offers those that
 * decode in a single system share sheet. share shows the heads-up and fills a Gathering, fetchNext
 * walks the addresses by index, and finish hides the heads-up and presents the sheet. The
 * callbacks of each step hold the Gathering, so it lives exactly as long as the chain does.
 * Decoding and scaling run on the picture queue, but the picture list grows only in tasks posted
 * back to the run loop.
 */
#include "services/login/WXShareImages.h"

#include <cmath>

#include "core/AppContext.h"
#include "core/PictureQueue.h"
#include "foundation/GlobalQueue.h"
#include "foundation/RunLoop.h"
#include "services/social/PageImage.h"
#include "ui/ActivityViewController.h"
#include "ui/Application.h"
#include "ui/PictureHeader.h"
#include "ui/ProgressHUD.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// The pictures fitted so far, in the addresses' order. Only the fitted
// copies stay: each picture is decoded and fitted on the picture queue as it
// arrives, and its full-size pixels are gone before the next one is fetched.
struct Gathering {
  std::vector<std::string> addresses;
  std::vector<ui::ImagePtr> pictures;
  // Weak, so a page closed during the fetching is not kept alive; finish then presents nothing.
  std::weak_ptr<ui::ViewController> controller;
  bool moments = false;
  double longest = 1280;
};

// Scales by the longer side and keeps the proportions: with a limit of 640, a 1280 x 960 picture
// gets the factor 0.5 and becomes 640 x 480. A picture within the limit keeps its size but is
// still redrawn. Null when the drawing fails.
ui::ImagePtr fitted(const ui::ImagePtr& image, double longest) {
  ui::Size size = image->size();
  if (size.width > longest || size.height > longest) {
    double factor = longest / std::max(size.width, size.height);
    size = {std::floor(size.width * factor), std::floor(size.height * factor)};
  }
  auto drawn = image->resized(size, 1);
  if (!drawn) return nullptr;
  auto png = drawn->pngData();
  // JPEG is the fallback for when PNG encoding yields no bytes.
  return ui::Image::fromData(png.empty() ? drawn->jpegData(1.0) : png);
}

void finish(const std::shared_ptr<Gathering>& g) {
  // Comes before the controller check, so the heads-up goes away even when the page is already
  // gone.
  if (auto window = ui::Application::shared().keyWindow()) ui::ProgressHUD::hideAllHUDsForView(*window, true);
  auto controller = g->controller.lock();
  if (!controller) return;
  std::vector<ui::ActivityItem> items;
  for (const auto& picture : g->pictures) items.push_back(ui::ActivityItem::ofImage(picture));
  auto sheet = std::make_shared<ui::ActivityViewController>(std::move(items));
  if (g->moments) sheet->excludedActivityTypes = WXShareImages::momentsExclusions();
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  controller->presentViewController(sheet, true);
}

// Each call handles one address and starts the next only when that one is done, which keeps the
// order and ends once the index reaches the list's size. An address that fails is skipped, not
// retried.
void fetchNext(const std::shared_ptr<Gathering>& g, std::size_t index) {
  if (index >= g->addresses.size()) {
    finish(g);
    return;
  }
  PageImage::fetch(g->addresses[index], [g, index](const std::optional<fnd::Bytes>& bytes) {
    AppContext& ctx = AppContext::current();
    if (!bytes) {
      fetchNext(g, index + 1);
      return;
    }
    PictureQueue::of(ctx).async([g, index, bytes, &loop = ctx.runLoop()] {
      ui::ImagePtr picture;
      // A view only: the bytes stay valid because the task holds its own copy of them.
      std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      if (auto image = ui::Image::fromDataLimited(data, ui::kMaxPicturePixels))
        picture = fitted(image, g->longest);
      loop.post([g, index, picture] {
        if (picture) g->pictures.push_back(picture);
        fetchNext(g, index + 1);
      });
    });
  });
}

}  // namespace

const std::vector<std::string>& WXShareImages::momentsExclusions() {
  static const std::vector<std::string> types{
      "postToFacebook", "postToTwitter",    "postToWeibo",        "message",          "mail",
      "print",          "copyToPasteboard", "assignToContact",    "saveToCameraRoll", "addToReadingList",
      "postToFlickr",   "postToVimeo",      "postToTencentWeibo", "airDrop",          "openInIBooks"};
  return types;
}

void WXShareImages::shareImagesToWXSceneTimeline(const std::shared_ptr<ui::ViewController>& controller,
                                                 const std::vector<std::string>& images, const std::string&) {
  share(controller, images, true);
}

void WXShareImages::shareImagesToSystem(const std::shared_ptr<ui::ViewController>& controller,
                                        const std::vector<std::string>& images) {
  share(controller, images, false);
}

void WXShareImages::share(const std::shared_ptr<ui::ViewController>& controller,
                          const std::vector<std::string>& images, bool moments) {
  if (auto window = ui::Application::shared().keyWindow()) ui::ProgressHUD::showHUDAddedTo(*window, true);
  auto g = std::make_shared<Gathering>();
  g->addresses = images;
  g->controller = controller;
  g->moments = moments;
  // Dividing by the root bounds the sum of all the pictures' areas to 1280 x 1280: 4 addresses
  // give 640 a side, 16 give 320. Failed addresses count too, as n is fixed before fetching. An
  // empty list counts as one, which avoids a division by zero.
  g->longest = 1280 / std::sqrt(static_cast<double>(std::max<std::size_t>(images.size(), 1)));
  fetchNext(g, 0);
}

}  // namespace qvb
