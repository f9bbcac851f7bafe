#pragma once
// Image browsing in pages: a tap on an image of class "qvbImgClick" posts the
// sources of all such images with the tapped index to the handler
// "browseImg". One object per web view; the content controller keeps it
// alive through the handler it registers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // What a tap posted ("url": the image sources, "index": the tapped one, 0
  // when absent); nullopt for a body without sources or an index outside
  // them.
  struct Tap {
    std::vector<std::string> imgs;
    std::size_t index = 0;
  };
  static std::optional<Tap> readTap(const fnd::Value& body);

  void didReceiveScriptMessage(const web::ScriptMessage& message);
};

}  // namespace qvb
