/*
 * Fills the stars of an address with a param that is encoded once beforehand.
 */
#include "pages/PageAddress.h"

#include "foundation/Url.h"

namespace qvb {

std::string replaceStar(std::string_view address, std::string_view param) {
  static const fnd::UrlCharacterSet kept =
      fnd::UrlCharacterSet::alphanumericsAnd("!\"$%'()*,-./:;<>@[\\]^_`{|}~");
  const std::string encoded = fnd::percentEncode(param, kept);
  // Only `address` is scanned, so a "*" inside the param is kept and never expanded again.
  std::string out;
  for (char c : address) {
    if (c == '*')
      out += encoded;
    else
      out += c;
  }
  return out;
}

}  // namespace qvb
