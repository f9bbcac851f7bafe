/*
 * Keeps property-list objects as keychain items and steps a first-launch flag in the user
 * defaults. save and load start from the same key query, so they address the same item; save turns
 * the object into XML bytes and load turns them back. Replacing is a removal followed by an add,
 * not an update. The flag shares nothing with the keychain: saveFirstLoad has to run before
 * getFirstLoad can tell a first launch from later ones.
 */
#include "services/device/KeyChainStore.h"

#include "core/AppContext.h"
#include "foundation/KeychainStore.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"

namespace qvb {

namespace kc = fnd::keychain;

namespace {

constexpr const char* kFirstOpen = "firstOpen";

// The keychain of the current context's sandbox.
struct SandboxKeychain {
  explicit SandboxKeychain(AppContext& ctx) : store(fnd::KeychainStore::defaultFile(ctx.sandbox())) {}
  fnd::KeychainStore store;
};

fnd::KeychainStore& keychain() { return AppContext::current().shared<SandboxKeychain>().store; }

// An item's value is an archive of the object: an XML property list whose
// root is the object itself. A null cannot be archived.
std::optional<fnd::Bytes> archive(const fnd::Value& object) {
  std::optional<std::string> xml = fnd::plistToXml(object);
  if (!xml) return std::nullopt;
  return fnd::Bytes(std::vector<uint8_t>(xml->begin(), xml->end()));
}

std::optional<fnd::Value> unarchive(const fnd::Bytes& bytes) {
  // The bytes are viewed, not copied, so they must outlive the parse.
  return fnd::plistParse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

fnd::Value KeyChainStore::getKeychainQuery(const std::string& key) {
  return fnd::Value{{kc::kClass, kc::kClassGenericPassword},
                    {kc::kService, key},
                    {kc::kAccount, key},
                    {kc::kAccessible, kc::kAccessibleAfterFirstUnlock}};
}

bool KeyChainStore::save(const std::string& key, const fnd::Value& data) {
  fnd::KeychainStore& store = keychain();
  fnd::Value query = getKeychainQuery(key);
  // The query has no value yet, so it names the item by key whatever is stored. Removing first
  // keeps the add from meeting a duplicate.
  fnd::KeychainStatus removed = store.remove(query);
  // Nothing to remove is normal on a key's first save. After any other failure the add is still
  // tried, and its status decides the answer.
  if (removed != fnd::KeychainStatus::success && removed != fnd::KeychainStatus::itemNotFound)
    fnd::log(std::string("KeyChainStore: deleting the item of ") + key +
             " failed: " + fnd::keychainStatusName(removed));
  std::optional<fnd::Bytes> bytes = archive(data);
  // The removal has already run: saving a null returns false and, where that removal succeeded,
  // leaves the key without an item.
  if (!bytes) {
    fnd::log("KeyChainStore: the object for " + key + " cannot be archived");
    return false;
  }
  query[kc::kValueData] = fnd::Value(std::move(*bytes));
  fnd::KeychainStatus added = store.add(query);
  if (added == fnd::KeychainStatus::success) return true;
  fnd::log(std::string("KeyChainStore: saving the item of ") + key +
           " failed: " + fnd::keychainStatusName(added));
  return false;
}

std::optional<fnd::Value> KeyChainStore::load(const std::string& key) {
  fnd::Value query = getKeychainQuery(key);
  query[kc::kReturnData] = true;
  query[kc::kMatchLimit] = kc::kMatchLimitOne;
  fnd::KeychainResult found = keychain().copyMatching(query);
  if (found.status != fnd::KeychainStatus::success || !found.data) {
    // A key that was never saved is an ordinary answer and stays out of the log.
    if (found.status != fnd::KeychainStatus::itemNotFound)
      fnd::log(std::string("KeyChainStore: reading the item of ") + key +
               " failed: " + fnd::keychainStatusName(found.status));
    return std::nullopt;
  }
  std::optional<fnd::Value> object = unarchive(*found.data);
  if (!object) fnd::log("KeyChainStore: the item of " + key + " is not an archive");
  return object;
}

void KeyChainStore::saveFirstLoad() {
  fnd::UserDefaults& defaults = AppContext::current().userDefaults();
  std::optional<fnd::Value> flag = defaults.objectForKey(kFirstOpen);
  if (!flag) {
    defaults.setObject(kFirstOpen, "1");
    // The return is needed: the code below dereferences flag, which is empty on this path.
    return;
  }
  // Any value at all means an earlier launch stored it; "1" and anything
  // unexpected settle on "0", so the flag only ever reads nil, "1" or "0".
  if (fnd::textValue(&*flag) != "0") defaults.setObject(kFirstOpen, "0");
}

std::optional<std::string> KeyChainStore::getFirstLoad() {
  std::optional<fnd::Value> flag = AppContext::current().userDefaults().objectForKey(kFirstOpen);
  return flag ? fnd::textValue(&*flag) : std::nullopt;
}

}  // namespace qvb
