#pragma once
// Image browsing in pages: a tap on an image of class "qvbImgClick" posts the
// sources of all such images with the tapped index to the handler
// "browseImg", which opens the photo browser on them. One object per web
// view; the content controller keeps it alive through the handler it
// registers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/media/ZRQPhoto.h"
#include "web/UserContentController.h"
#include "web/WebTypes.h"

namespace qvb {

class WebImgBrowse : public std::enable_shared_from_this<WebImgBrowse> {
 public:
  static constexpr const char* kHandlerName = "browseImg";
  // The page function registerImageClickAction and its call, at document end.
  static const char* userScript();

  // Registers this object as the handler "browseImg" and adds its script.
  void registImgBrowse(web::UserContentController& userContentController);

  // What a tap posted: one photo per entry of "url" (an entry that is no
  // address gives a photo without one, so the index still names the tapped
  // picture) and "index" (0 when absent); nullopt for a body without a
  // non-empty "url" list.
  struct Tap {
    std::vector<ZRQPhotoPtr> photos;
    long index = 0;
  };
  static std::optional<Tap> readTap(const fnd::Value& body);

  // Opens the browser, only for the main frame and frames of its origin, as
  // the bridge: another frame (an advertisement) cannot cover the app with
  // its pictures.
  void didReceiveScriptMessage(const web::ScriptMessage& message);
};

}  // namespace qvb
