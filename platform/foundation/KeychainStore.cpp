/*
 * Keeps keychain items in one property-list file and answers dictionary queries against it. Each
 * operation first turns its dictionary into a Match with readQuery(), so a bad query is refused
 * before any lock or file is touched. It then holds the process-wide mutex while load() supplies a
 * copy of the items, and add() and remove() edit that copy and give the whole list to save().
 * load(), save() and the cache take no lock themselves and rely on the caller holding
 * storeMutex().
 */
#include "foundation/KeychainStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace qvb::fnd {

namespace fs = std::filesystem;
namespace kc = keychain;

namespace {

// One lock for every store: two stores on the same file (two contexts on one
// sandbox) must not interleave their read-modify-write.
std::mutex& storeMutex() {
  // Made on first use, which the language keeps thread-safe. It is not recursive, so nothing
  // called while it is held may take it again.
  static std::mutex m;
  return m;
}

// Service and account together identify an item. "accessible" is stored and can be matched, but
// add() does not count it as part of the identity.
struct Item {
  std::string service;
  std::string account;
  std::string accessible;
  Bytes data;
};

enum class ReadState { ok, missing, corrupt, ioError };

// load() reports a missing file as ok with no items, so the first add() on a new sandbox simply
// starts from an empty list.
struct Loaded {
  ReadState state = ReadState::ok;
  std::vector<Item> items;
};

// The file's bytes; missing only when the file does not exist.
ReadState readAll(const fs::path& file, std::string& out) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // Only ENOENT counts as missing. Any other failure, such as a denied permission, must not look
  // like an empty store, or the next add() would write over the items that are there.
  if (fd < 0) return errno == ENOENT ? ReadState::missing : ReadState::ioError;
  char buf[8192];
  for (;;) {
    // A read may return fewer bytes than asked for, so the loop goes on until it returns 0. A read
    // interrupted by a signal is tried again.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return ReadState::ioError;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadState::ok;
}

// The pointer leads into the dictionary and is valid only while that lives unchanged. Null stands
// for both an absent key and a value that is not a text.
const std::string* textMember(const Value& dict, const char* key) {
  const Value* v = member(dict, key);
  return (v && v->is_string()) ? v->get_ptr<const std::string*>() : nullptr;
}

// The store file: {"version": 1, "items": [{"service", "account",
// "accessible", "data"}]}. Anything else is corrupt as a whole, so that no
// item is dropped by rewriting a half-understood file.
bool decodeStore(const std::string& bytes, std::vector<Item>& items) {
  std::optional<Value> root = plistParse(bytes);
  if (!root || !root->is_object()) return false;
  const Value* list = member(*root, "items");
  if (!list || !list->is_array()) return false;
  // On failure the entries decoded so far stay in the output, and load() clears them.
  for (const Value& entry : *list) {
    const std::string* service = textMember(entry, "service");
    const std::string* account = textMember(entry, "account");
    const std::string* accessible = textMember(entry, "accessible");
    const Value* data = member(entry, "data");
    if (!service || !account || !accessible || !data || !data->is_binary()) return false;
    items.push_back({*service, *account, *accessible, data->get_binary()});
  }
  return true;
}

std::optional<std::string> encodeStore(const std::vector<Item>& items) {
  Value list = Value::array();
  for (const Item& item : items) {
    list.push_back({{"service", item.service},
                    {"account", item.account},
                    {"accessible", item.accessible},
                    {"data", Value(item.data)}});
  }
  return plistToXml(Value{{"version", 1}, {"items", std::move(list)}});
}

// Renames an unreadable store out of the way, so that a fresh store can be
// written without losing what was there.
bool moveAside(const fs::path& file) {
  // The time is in UTC, so the name does not depend on the time zone.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  // Tries the plain stamped name first, then the same name with "-1" up to "-999", for stores
  // moved aside within one second.
  for (int n = 0; n < 1000; ++n) {
    fs::path target = file;
    target += ".corrupt-" + std::string(stamp) + (n ? "-" + std::to_string(n) : std::string());
    std::error_code ec;
    // rename() replaces an existing target, so a taken name is skipped to keep the earlier copy. A
    // name that cannot be checked is skipped as well.
    if (fs::exists(target, ec) || ec) continue;
    if (::rename(file.c_str(), target.c_str()) != 0) {
      log("keychain: cannot move the unreadable store " + file.string() + " aside: " + std::strerror(errno));
      return false;
    }
    log("keychain: the store " + file.string() + " was unreadable and is kept as " + target.string());
    return true;
  }
  // With every name taken the file stays where it is, and load() turns the false into an I/O
  // error.
  return false;
}

// The last store read or written, so that a read of an unchanged file needs
// only a stat: every read otherwise parses the whole file. The bridge reads
// the device identifier on each call. A write of this process bumps the
// generation (writes are serialised by storeMutex()); another process's
// rewrite is a new file (rename), so its identity or times differ.
struct FileIdentity {
  // The size of -1 keeps a default identity from equalling that of a real file. The change time is
  // compared too, since a program can set the modification time back but not this one directly.
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{}, ctime{};
  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

// Nothing is returned for a missing file or one that is not a regular file, and such a file is not
// cached.
std::optional<FileIdentity> identityOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Holds a single file's items. Two stores on different files used in turn push each other out,
// which costs a parse but stays correct.
struct Cache {
  fs::path file;
  std::uint64_t generation = 0;
  FileIdentity identity;
  std::vector<Item> items;
  bool valid = false;
};

std::uint64_t gWriteGeneration = 0;  // under storeMutex()

Cache& cache() {
  static Cache c;
  return c;
}

void remember(const fs::path& file, const std::vector<Item>& items) {
  Cache& c = cache();
  // Cleared first, so that a failed stat leaves no entry instead of an outdated one.
  c.valid = false;
  auto identity = identityOf(file);
  if (!identity) return;
  c.file = file;
  c.generation = gWriteGeneration;
  c.identity = *identity;
  c.items = items;
  c.valid = true;
}

Loaded load(const fs::path& file) {
  Cache& c = cache();
  // The cheap tests come first, and the file is looked at only when path and generation fit. The
  // items are returned as a copy, so a caller may change them without touching the cache.
  if (c.valid && c.generation == gWriteGeneration && c.file == file) {
    if (auto identity = identityOf(file); identity && *identity == c.identity)
      return Loaded{ReadState::ok, c.items};
  }
  Loaded loaded;
  std::string bytes;
  switch (readAll(file, bytes)) {
    case ReadState::missing:
      return loaded;
    case ReadState::ioError:
      loaded.state = ReadState::ioError;
      return loaded;
    default:
      break;
  }
  if (decodeStore(bytes, loaded.items)) {
    remember(file, loaded.items);
    return loaded;
  }
  loaded.items.clear();
  // Once the bad file is out of the way, an empty store is a true answer and the next save()
  // creates a new file. If it could not be moved, the error stops add() and remove() from
  // overwriting it.
  loaded.state = moveAside(file) ? ReadState::ok : ReadState::ioError;
  return loaded;
}

// The folder is made 0700 before the first write; the file is 0600 from its
// first moment, as the durable writer makes it.
bool save(const fs::path& file, const std::vector<Item>& items) {
  // Both happen before anything can fail, so after a failed write the next load() goes back to the
  // file and does not trust the cache.
  ++gWriteGeneration;
  cache().valid = false;
  std::optional<std::string> bytes = encodeStore(items);
  if (!bytes) return false;
  // A bare file name has no parent path, so the current folder stands in for it.
  fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  // Folders further up get the default mode; only the last one is made private. An error here is
  // not looked at because the mkdir() below then fails. A folder that already exists is accepted
  // and keeps its mode.
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (WriteResult written = writeFileAtomic(file, *bytes, fs::perms::owner_read | fs::perms::owner_write);
      !written) {
    log("keychain: " + written.error);
    return false;
  }
  remember(file, items);
  return true;
}

// A query attribute that must be a text when present; nullopt when absent.
bool optionalText(const Value& query, const char* key, std::optional<std::string>& out) {
  const Value* v = member(query, key);
  // An absent attribute is fine and leaves the output unset, which Match takes as "matches
  // everything". An attribute of another type makes the query bad.
  if (isMissing(v)) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

// Given attributes must all agree. With only the service "s" set, the items (s, a) and (s, b) both
// match; adding the account "a" leaves the first.
struct Match {
  std::optional<std::string> service, account, accessible;
  bool matches(const Item& item) const {
    return (!service || *service == item.service) && (!account || *account == item.account) &&
           (!accessible || *accessible == item.accessible);
  }
};

// The class is required even though only one is supported. On false the match may be partly filled
// and must not be used.
bool readQuery(const Value& query, Match& match) {
  if (!query.is_object()) return false;
  const std::string* cls = textMember(query, kc::kClass);
  if (!cls || *cls != kc::kClassGenericPassword) return false;
  return optionalText(query, kc::kService, match.service) &&
         optionalText(query, kc::kAccount, match.account) &&
         optionalText(query, kc::kAccessible, match.accessible);
}

}  // namespace

const char* keychainStatusName(KeychainStatus status) {
  switch (status) {
    case KeychainStatus::success:
      return "success";
    case KeychainStatus::itemNotFound:
      return "itemNotFound";
    case KeychainStatus::duplicateItem:
      return "duplicateItem";
    case KeychainStatus::badParameter:
      return "badParameter";
    case KeychainStatus::ioError:
      return "ioError";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new status is left out.
  return "unknown";
}

KeychainStore::KeychainStore(fs::path file) : file_(std::move(file)) {}

fs::path KeychainStore::defaultFile(const Sandbox& sandbox) {
  return sandbox.library() / "Keychain" / "keychain.plist";
}

KeychainStatus KeychainStore::add(const Value& attributes) {
  Match match;
  if (!readQuery(attributes, match)) return KeychainStatus::badParameter;
  const Value* data = member(attributes, kc::kValueData);
  if (!isMissing(data) && !data->is_binary()) return KeychainStatus::badParameter;

  std::lock_guard lock(storeMutex());
  Loaded loaded = load(file_);
  if (loaded.state == ReadState::ioError) return KeychainStatus::ioError;
  // Here an absent attribute becomes an empty text, not a wildcard, so two adds without an account
  // under one service collide.
  Item item{match.service.value_or(""), match.account.value_or(""), match.accessible.value_or(""),
            isMissing(data) ? Bytes{} : data->get_binary()};
  // An item (s, a) blocks another (s, a) even when "accessible" differs. Nothing is replaced: to
  // change the bytes a caller removes the item and adds it again.
  for (const Item& existing : loaded.items)
    if (existing.service == item.service && existing.account == item.account)
      return KeychainStatus::duplicateItem;
  loaded.items.push_back(std::move(item));
  return save(file_, loaded.items) ? KeychainStatus::success : KeychainStatus::ioError;
}

KeychainResult KeychainStore::copyMatching(const Value& query) {
  Match match;
  if (!readQuery(query, match)) return {KeychainStatus::badParameter, std::nullopt};
  const Value* limit = member(query, kc::kMatchLimit);
  // An absent limit means one item, like "one" itself; anything else is refused, not ignored.
  if (!isMissing(limit) && !(limit->is_string() && limit->get<std::string>() == kc::kMatchLimitOne))
    return {KeychainStatus::badParameter, std::nullopt};
  bool returnData = boolValue(member(query, kc::kReturnData));

  std::lock_guard lock(storeMutex());
  Loaded loaded = load(file_);
  if (loaded.state == ReadState::ioError) return {KeychainStatus::ioError, std::nullopt};
  // Items are kept in the order they were added, so the oldest match wins. Without "returnData"
  // the result is success with no data, which serves as a test for existence.
  for (const Item& item : loaded.items) {
    if (!match.matches(item)) continue;
    KeychainResult result{KeychainStatus::success, std::nullopt};
    if (returnData) result.data = item.data;
    return result;
  }
  return {KeychainStatus::itemNotFound, std::nullopt};
}

KeychainStatus KeychainStore::remove(const Value& query) {
  Match match;
  if (!readQuery(query, match)) return KeychainStatus::badParameter;

  std::lock_guard lock(storeMutex());
  Loaded loaded = load(file_);
  if (loaded.state == ReadState::ioError) return KeychainStatus::ioError;
  size_t before = loaded.items.size();
  // A query that gives only the class matches every item and so empties the store.
  std::erase_if(loaded.items, [&](const Item& item) { return match.matches(item); });
  // When nothing matched, the file is not rewritten.
  if (loaded.items.size() == before) return KeychainStatus::itemNotFound;
  return save(file_, loaded.items) ? KeychainStatus::success : KeychainStatus::ioError;
}

}  // namespace qvb::fnd
