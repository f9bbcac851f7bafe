#pragma once
// Addresses the native pages build from a link pattern and a page's param.
// Whether an address may load, and how it is logged, are the foundation's
// (foundation/AddressRules.h).

#include <string>
#include <string_view>

namespace qvb {

// `address` with every "*" replaced by `param`, whose "#", "?", "&", "=",
// "+", blanks and control characters are percent-encoded first: a page's
// param comes from a link and must not add parameters to a request.
std::string replaceStar(std::string_view address, std::string_view param);

}  // namespace qvb
