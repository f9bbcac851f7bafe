#pragma once
// Every key of the configuration that the system reads, with the way its
// readers convert the value. qvb-bundle checks customer files against it and
// the benchmark builds its configuration from it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb {

enum class ConfigKind {
  Switch,          // switch rule: number, boolean or text
  Integer,         // integer rule: number, boolean or text with leading digits
  Float,           // float rule: number, boolean or text with a leading number
  Text,            // text rule: text or number
  CodeText,        // a code compared as text ("0", "1"...): text or number
  ColourText,      // hexadecimal colour text: a text
  List,            // an array of anything
  TextList,        // an array of texts
  DictionaryList,  // an array of dictionaries
  Dictionary,      // a dictionary
  Any,             // not checked
};

struct ConfigKey {
  std::string_view name;
  ConfigKind kind;
};

class ConfigKeys {
 public:
  // The whole table, in the order the keys are documented.
  static std::span<const ConfigKey> all();
  // The entry of a key, matched exactly; nullptr for a key the system never reads.
  static const ConfigKey* find(std::string_view name);
  // "switch", "integer", "colour text"...
  static std::string_view kindName(ConfigKind kind);
  // Why a value cannot be read as `kind`, or nullopt when it can. A null
  // value reads as missing, which every reader accepts.
  static std::optional<std::string> problem(ConfigKind kind, const fnd::Value& value);
};

}  // namespace qvb
