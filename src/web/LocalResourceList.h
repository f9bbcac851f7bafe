#pragma once
// The bundle's replace list, "LocalResource/replace.txt": a JSON object that
// maps address keys to file names under "LocalResource/". The wrapper, the
// local-resource protocol and the page controller read it alike, each with
// its own switches; this is the reading they share. Any thread: the bundle
// is read-only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Url.h"
#include "foundation/Value.h"

namespace qvb {

struct LocalResourceList {
  // All keys and all values, in matching order.
  using Lists = std::pair<std::vector<std::string>, std::vector<std::string>>;

  // The parsed list whatever the switches say; nullopt when it is missing
  // or not a JSON object.
  static std::optional<fnd::Value> readObject();
  // The same as keys and values. A value that is not a text names no file.
  static std::optional<Lists> read();
  // The list's text as keys and values; nullopt when it is not a JSON
  // object.
  static std::optional<fnd::Value> objectFromText(std::string_view text);
  static Lists listsOf(const fnd::Value& object);
  // The JSON value of the text, or nullopt when it is not JSON.
  static std::optional<fnd::Value> parse(std::string_view text);
  // The bundle file "LocalResource/<name>" when it exists (never outside
  // the bundle).
  static std::optional<std::filesystem::path> replacementFile(const std::string& name);
  // An address's key in the list: web::addressKey, the same key the web
  // view's resource routes use, of the address as the parser writes it.
  static std::string addressKey(const fnd::Url& url);
  static std::optional<std::string> addressKey(std::string_view url);
};

}  // namespace qvb
