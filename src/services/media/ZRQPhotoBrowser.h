#pragma once
// The photo browser's entry object: callers make one, give it the photos
// (and optionally the first index, titles and an orientation code) and call
// show(); the browser keeps itself alive while its pager is on screen, so
// callers may drop it right after. Main thread only.
//
// Orientation codes: 1 portrait; 2 landscape right; 0 and 3 all but upside
// down, presented in portrait; any other all but upside down, no preference.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "services/media/ZRQPhoto.h"
#include "services/media/ZRQPhotoPageController.h"

namespace qvb {

class ZRQPhotoBrowser;

// What the browser tells its delegate; every member does nothing unless
// overridden.
class ZRQPhotoBrowserDelegate {
 public:
  virtual ~ZRQPhotoBrowserDelegate() = default;
  virtual void photoBrowserWillShowPhoto(ZRQPhotoBrowser& browser, const ZRQPhotoPtr& photo) {}
  virtual void photoBrowserDidShowPhoto(ZRQPhotoBrowser& browser, const ZRQPhotoPtr& photo) {}
  virtual void photoBrowserDidHidden(ZRQPhotoBrowser& browser) {}
};

class ZRQPhotoBrowser : public ZRQPhotoPageControllerDelegate,
                        public std::enable_shared_from_this<ZRQPhotoBrowser> {
 public:
  static std::shared_ptr<ZRQPhotoBrowser> make() {
    return std::shared_ptr<ZRQPhotoBrowser>(new ZRQPhotoBrowser);
  }
  ~ZRQPhotoBrowser() override;

  const std::vector<ZRQPhotoPtr>& photos() const { return photos_; }
  void setPhotos(std::vector<ZRQPhotoPtr> photos) { photos_ = std::move(photos); }
  // The page shown first; one outside the list shows the first picture.
  long initSelectIndex() const { return initSelectIndex_; }
  void setInitSelectIndex(long index) { initSelectIndex_ = index; }
  // One title per picture, optional.
  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(std::vector<std::string> titles) { titles_ = std::move(titles); }
  int orientation() const { return orientation_; }
  void setOrientation(int code) { orientation_ = code; }
  std::shared_ptr<ZRQPhotoBrowserDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZRQPhotoBrowserDelegate> delegate) { delegate_ = std::move(delegate); }

  // Hides the status bar and presents the browser over the app's window;
  // nothing without photos. When nothing can present it (no window, or its
  // root presents already) the status bar is left as it was.
  void show();

  // A page's "title" value as titles: a list's texts (an entry that is no
  // text is an empty title), a text as a one-entry list, anything else none.
  static std::vector<std::string> titlesFromValue(const fnd::Value& title);

  // The pager on screen, if any.
  std::shared_ptr<ZRQPhotoPageController> pageController() const { return pager_.lock(); }
  // Whether the browser keeps itself alive (while its pager shows).
  bool isAlive() const { return strongSelf_ != nullptr; }

  void pageControllerWillShowPhoto(ZRQPhotoPageController& pager, const ZRQPhotoPtr& photo) override;
  void pageControllerDidShowPhoto(ZRQPhotoPageController& pager, const ZRQPhotoPtr& photo) override;
  void pageControllerDidHidden(ZRQPhotoPageController& pager) override;

 private:
  ZRQPhotoBrowser() = default;
  std::vector<ZRQPhotoPtr> photos_;
  long initSelectIndex_ = 0;
  std::vector<std::string> titles_;
  int orientation_ = 0;
  std::weak_ptr<ZRQPhotoBrowserDelegate> delegate_;
  std::weak_ptr<ZRQPhotoPageController> pager_;
  std::shared_ptr<ZRQPhotoBrowser> strongSelf_;
};

}  // namespace qvb
