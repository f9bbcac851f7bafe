#pragma once
// Small stores in the sandbox's Documents folder, named by the caller: the
// native pages' last replies (property lists) and downloaded texts. A name
// never leaves the folder: anything but a plain file name is refused.

#include <optional>
#include <string_view>

#include "foundation/Value.h"

namespace qvb {

class DocumentStore {
 public:
  // Writes the dictionary as a property list, atomically. Writes nothing and
  // answers false when `dict` is not a dictionary, holds something a property
  // list cannot (a null, for one) or the name is not a plain file name; an
  // older file of that name then stays as it was.
  static bool writeDicToFile(const fnd::Value& dict, std::string_view name);
  // The dictionary stored under the name; nullopt when the file is missing,
  // unreadable or not a dictionary property list, or the name is refused.
  static std::optional<fnd::Value> readDicFromFile(std::string_view name);
  // Writes the text's bytes, not atomically, to the Documents folder's path
  // followed directly by `name`, which must be "/" and a plain file name.
  // Creates the file when missing; answers false on a refused name or a
  // write error.
  static bool writeStringToFile(std::string_view text, std::string_view name);
};

}  // namespace qvb
