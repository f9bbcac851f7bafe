/*
 * Presents a pager for the photos and passes its events on to the browser's own delegate. show()
 * sets strongSelf_ once the pager is up and pageControllerDidHidden gives it back, so these two
 * bracket the time in which the browser owns itself. The pager and the delegate are held weakly.
 */
#include "services/media/ZRQPhotoBrowser.h"

#include "foundation/Log.h"
#include "ui/Application.h"

namespace qvb {

ZRQPhotoBrowser::~ZRQPhotoBrowser() = default;

void ZRQPhotoBrowser::show() {
  if (photos_.empty()) return;
  auto& app = ui::Application::shared();
  // Read before the bar is hidden, so that a refused presentation can put the old state back.
  bool wasHidden = app.isStatusBarHidden();
  app.setStatusBarHidden(true);
  auto self = shared_from_this();
  auto pager = ZRQPhotoPageController::pageController(
      photos_, initSelectIndex_, std::weak_ptr<ZRQPhotoPageControllerDelegate>(self), orientation_);
  if (!pager) {
    app.setStatusBarHidden(wasHidden);
    fnd::log("photo browser: no window can present it");
    return;
  }
  // Callers drop the browser after show: it lives until its pager goes.
  strongSelf_ = self;
  pager_ = pager;
  // The pager stores the titles and writes the first one only if its label has been built by then.
  pager->setTitles(titles_);
}

void ZRQPhotoBrowser::pageControllerWillShowPhoto(ZRQPhotoPageController&, const ZRQPhotoPtr& photo) {
  if (auto d = delegate()) d->photoBrowserWillShowPhoto(*this, photo);
}

void ZRQPhotoBrowser::pageControllerDidShowPhoto(ZRQPhotoPageController&, const ZRQPhotoPtr& photo) {
  if (auto d = delegate()) d->photoBrowserDidShowPhoto(*this, photo);
}

void ZRQPhotoBrowser::pageControllerDidHidden(ZRQPhotoPageController&) {
  // The browser may end with the last reference: nothing runs after it.
  auto last = std::move(strongSelf_);
  // `last` is still in scope here, so `*this` is valid during the delegate's call.
  if (auto d = delegate()) d->photoBrowserDidHidden(*this);
}

std::vector<std::string> ZRQPhotoBrowser::titlesFromValue(const fnd::Value& title) {
  if (title.is_string()) return {title.get<std::string>()};
  std::vector<std::string> titles;
  if (!title.is_array()) return titles;
  for (const auto& entry : title) titles.push_back(entry.is_string() ? entry.get<std::string>() : "");
  return titles;
}

}  // namespace qvb
