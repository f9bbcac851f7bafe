#pragma once
// What a share asks for: the link's title, image address, text and target
// address, and the page callback that hears the outcome. An absent image
// address (no image found) differs from an empty one (the page named none).

#include <optional>
#include <string>

namespace qvb {

struct ShareMsg {
  std::string title;
  std::optional<std::string> imageurl;
  std::string content;
  std::string targetUrl;
  std::string callbackMethod;
};

}  // namespace qvb
