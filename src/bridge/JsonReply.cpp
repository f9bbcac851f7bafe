#include "bridge/JsonReply.h"

#include <algorithm>

namespace qvb {

std::string jsonReplyText(const fnd::Value& value) {
  std::string text = fnd::toJson(value, 2);
  // The writer escapes line feeds inside strings, so every one left is its own.
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

}  // namespace qvb
