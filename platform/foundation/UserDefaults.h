#pragma once
// User defaults: a property-list dictionary in one XML file, written through
// on every change.

#include <filesystem>
#include <mutex>

#include "foundation/Value.h"

namespace qvb::fnd {

class UserDefaults {
 public:
  // `file` is the sandbox's Library/Preferences/<bundle identifier>.plist.
  explicit UserDefaults(std::filesystem::path file);

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  Value values_ = Value::object();
};

}  // namespace qvb::fnd
