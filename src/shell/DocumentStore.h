#pragma once
// Small stores in the sandbox's Documents folder, named by the caller: the
// native pages' last replies (property lists) and downloaded texts. A name
// never leaves the folder: anything but a plain file name is refused. Every
// write is durable (fnd::writeFileAtomic): a failed or interrupted write
// leaves the older file of that name as it was.

#include <optional>
#include <string_view>

#include "foundation/Value.h"

namespace qvb {

class DocumentStore {
 public:
  // Writes the dictionary as a property list under the name. Writes nothing
  // and answers false when `dic` is not a dictionary, holds something a
  // property list cannot (a null, for one), the name is not a plain file
  // name or the write fails.
  static bool writeDic(const fnd::Value& dic, std::string_view toFile);
  // The dictionary stored under the name; nullopt when the file is missing,
  // unreadable or not a dictionary property list, or the name is refused.
  static std::optional<fnd::Value> readDicFromFile(std::string_view name);
  // Writes the text's bytes to the Documents folder's path followed directly
  // by `toFile`, which must be "/" and a plain file name; creates the file
  // when missing. Answers false on a refused name or a failed write.
  static bool writeString(std::string_view text, std::string_view toFile);
};

}  // namespace qvb
