#pragma once
// The decoded configuration of one app context, with an index of its keys
// built once when it is stored, so that a look-up allocates nothing. The
// application delegate hands it out as its own (AppDelegate::plistDic); it
// lives here, below everything that reads the configuration.

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "foundation/Value.h"

namespace qvb {

class AppContext;

class ConfigStore {
 public:
  struct Stored {
    AppContext* context = nullptr;
    fnd::Value dic;
    std::unordered_map<std::string_view, const fnd::Value*> index;
  };

  explicit ConfigStore(AppContext& ctx) : ctx_(ctx) {}
  ~ConfigStore();
  // The store of the current context.
  static ConfigStore& current();

  // The stored configuration, or null while none is stored. Once stored it
  // never changes, so readers need no lock.
  const Stored* stored() const { return stored_.load(std::memory_order_acquire); }
  const fnd::Value* dic() const {
    const Stored* s = stored();
    return s ? &s->dic : nullptr;
  }
  // Stores the configuration once; later calls keep the first. Values that
  // are null stay in the dictionary; readers treat them as missing.
  const fnd::Value* store(fnd::Value dic);
  // The stored configuration of the current context, or null while none is
  // stored; skips the context's lock once a store has been seen.
  static const Stored* currentStored();
  // Held while the configuration is being built, so two threads never build
  // it at once.
  std::mutex& loadMutex() { return loadMutex_; }
  AppContext& context() { return ctx_; }

 private:
  AppContext& ctx_;
  std::unique_ptr<Stored> owned_;
  std::atomic<const Stored*> stored_{nullptr};
  std::mutex loadMutex_;
};

}  // namespace qvb
