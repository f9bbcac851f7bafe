// Fuzzes the replace list reader: the bundle's "LocalResource/replace.txt"
// text as keys and values, each key as a glob over addresses. The input's
// first line is a request address, matched against the keys of the list
// that follows it, as the local-resource protocol does for every resource
// request.
//
// Beyond not crashing: keys and values pair up, every key matches itself
// (its "*" and "?" stand for themselves too), and a match names a key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/LocalResourceList.h"
#include "web/ResourceRoutes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qvb::BaseOnRedirectRequestURLProtocol;
  using qvb::LocalResourceList;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string_view firstLine = input.substr(0, newline);
  std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);
  auto object = LocalResourceList::objectFromText(text);
  LocalResourceList::Lists lists;
  if (object) lists = LocalResourceList::listsOf(*object);
  const auto& [keys, values] = lists;
  if (keys.size() != values.size()) __builtin_trap();
  for (const std::string& key : keys)
    if (!qvb::web::likeMatches(key, key)) __builtin_trap();

  if (auto key = LocalResourceList::addressKey(firstLine)) {
    int index = BaseOnRedirectRequestURLProtocol::isContainsWithURL(*key, keys);
    if (index < -1 || index >= static_cast<int>(keys.size())) __builtin_trap();
    if (index >= 0 && !qvb::web::likeMatches(keys[static_cast<std::size_t>(index)], *key)) __builtin_trap();
  }
  return 0;
}
