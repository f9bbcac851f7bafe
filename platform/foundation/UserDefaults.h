#pragma once
// User defaults: a property-list dictionary in one XML file, written through
// on every change. Every member may be called from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace qvb::fnd {

class UserDefaults {
 public:
  // `file` is the sandbox's Library/Preferences/<bundle identifier>.plist,
  // read here. A file that holds no dictionary is moved aside to
  // "<file>.corrupt" and the defaults start empty.
  explicit UserDefaults(std::filesystem::path file);

  // The stored value, nullopt when the key is missing.
  std::optional<Value> objectForKey(std::string_view key) const;

  // Stores `value` and writes the file; the very value the key holds already
  // writes nothing. A null value removes the key. False,
  // with nothing changed, when a property list cannot hold the value (a null
  // inside it, a text with a NUL) or the file cannot be written.
  bool setObject(std::string_view key, Value value);

  // Removes the key and writes the file; false when the file cannot be
  // written, and then nothing changes.
  bool removeObjectForKey(std::string_view key);

  // The shared reading rules of Value.h on the stored value; a missing key
  // reads as "", false, 0 and 0.0.
  std::string stringForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  long long integerForKey(std::string_view key) const;
  double floatForKey(std::string_view key) const;

  // A copy of everything stored, as a dictionary.
  Value dictionaryRepresentation() const;

 private:
  // Writes `values` to the file and adopts them; false leaves both as they were.
  bool commitLocked(Value values);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Value values_ = Value::object();
};

}  // namespace qvb::fnd
