#pragma once
// One picture of the photo browser: an address to load, or an image already
// in memory, and the on-screen view it was opened from, if any.

#include <memory>
#include <optional>
#include <vector>

#include "foundation/Url.h"
#include "foundation/Value.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace qvb {

class ZRQPhoto {
 public:
  const std::optional<fnd::Url>& url() const { return url_; }
  void setUrl(std::optional<fnd::Url> url) { url_ = std::move(url); }
  // Shown when there is no url.
  const ui::ImagePtr& image() const { return image_; }
  void setImage(ui::ImagePtr image) { image_ = std::move(image); }
  // The view the picture was opened from: its image is the placeholder while
  // the picture loads, its frame where the opening animation starts.
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
  void setImageView(const std::shared_ptr<ui::ImageView>& view) { imageView_ = view; }

  // Written by the page controller: the position in the list, and whether
  // this is the first picture shown with an opening animation still to run.
  long index() const { return index_; }
  bool isFirst() const { return isFirst_; }

  // One photo per entry of a page's list, in order, so an index into the
  // list names the same picture: an entry that is no text or no URL gives a
  // photo without url (its page stays empty).
  static std::vector<std::shared_ptr<ZRQPhoto>> photosWithAddresses(const fnd::Value& list);

 private:
  friend class ZRQPhotoPageController;
  friend class ZRQPhotoView;
  std::optional<fnd::Url> url_;
  ui::ImagePtr image_;
  std::weak_ptr<ui::ImageView> imageView_;
  long index_ = 0;
  bool isFirst_ = false;
};

using ZRQPhotoPtr = std::shared_ptr<ZRQPhoto>;

}  // namespace qvb
