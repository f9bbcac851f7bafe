/*
 * The dictionary lives in memory and is mirrored to the file. Reads are answered from memory under
 * the mutex. A change is built on a copy and handed to commitLocked, which adopts the copy only
 * once the file is written, so a failed change leaves the earlier values in force.
 */
#include "foundation/UserDefaults.h"

#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace qvb::fnd {

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::optional<Value> stored;
  // A failed read, a failed parse and a root that is not a dictionary all leave this function by
  // the path below.
  if (auto bytes = readFile(file_)) stored = plistParse(*bytes);
  if (stored && stored->is_object()) {
    values_ = std::move(*stored);
    return;
  }
  // Keep what was there for a person to look at; the next write would
  // otherwise replace it.
  fs::path aside = file_;
  // Appends to the file name without a separator, so "x.plist" becomes "x.plist.corrupt" in the
  // same directory.
  aside += ".corrupt";
  fs::rename(file_, aside, ec);
  log("UserDefaults: " + file_.string() + " holds no dictionary; starting empty" +
      (ec ? " (could not move it aside: " + ec.message() + ")" : ", moved it to " + aside.string()));
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value* v = member(values_, key);
  if (isMissing(v)) return std::nullopt;
  return *v;
}

bool UserDefaults::setObject(std::string_view key, Value value) {
  // Must come before the lock: removeObjectForKey takes the same non-recursive mutex.
  if (value.is_null()) return removeObjectForKey(key);
  std::lock_guard lock(mutex_);
  // The same value again writes nothing: each write waits for the disk.
  // Written out, so 1 and 1.0 (an integer and a real in the file) differ.
  if (const Value* stored = member(values_, key); stored && stored->dump() == value.dump()) return true;
  // The edit goes into a copy, because values_ has to stay as it is if the commit fails.
  Value next = values_;
  next[std::string(key)] = std::move(value);
  return commitLocked(std::move(next));
}

bool UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(std::string(key));
  // Removing a key that is not there counts as success and spares the write.
  if (it == values_.end()) return true;
  Value next = values_;
  next.erase(std::string(key));
  return commitLocked(std::move(next));
}

// The caller holds mutex_. The order matters: convert, write, then adopt, so both early returns
// leave values_ untouched.
bool UserDefaults::commitLocked(Value values) {
  std::optional<std::string> xml = plistToXml(values);
  if (!xml) {
    log("UserDefaults: refused a value a property list cannot hold");
    return false;
  }
  if (WriteResult written = writeFileAtomic(file_, *xml); !written) {
    log("UserDefaults: " + written.error);
    return false;
  }
  values_ = std::move(values);
  return true;
}

std::string UserDefaults::stringForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return textOrEmpty(member(values_, key));
}

bool UserDefaults::boolForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return boolValue(member(values_, key));
}

long long UserDefaults::integerForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return integerValue(member(values_, key));
}

double UserDefaults::floatForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return floatValue(member(values_, key));
}

Value UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace qvb::fnd
