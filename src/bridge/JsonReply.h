#pragma once
// The JSON text of a reply: the writer's pretty text with its line feeds
// removed. The reply path alone encodes it for the page, so a quote in a
// name or map type reaches the page as written.

#include <string>

#include "foundation/Value.h"

namespace qvb {

std::string jsonReplyText(const fnd::Value& value);

}  // namespace qvb
