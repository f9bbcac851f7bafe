/*
 * Turns a page's list of addresses into photos, keeping one photo per entry even where the entry
 * gives no address.
 */
#include "services/media/ZRQPhoto.h"

namespace qvb {

std::vector<ZRQPhotoPtr> ZRQPhoto::photosWithAddresses(const fnd::Value& list) {
  std::vector<ZRQPhotoPtr> photos;
  if (!list.is_array()) return photos;
  for (const auto& entry : list) {
    auto photo = std::make_shared<ZRQPhoto>();
    if (entry.is_string()) photo->setUrl(fnd::Url::parse(entry.get<std::string>()));
    photos.push_back(std::move(photo));
  }
  return photos;
}

}  // namespace qvb
