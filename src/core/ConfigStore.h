#pragma once
// The decoded configuration of one app context, with an index of its keys
// built once when it is stored, so that a look-up allocates nothing. The
// application delegate hands it out as its own (AppDelegate::plistDic); it
// lives here, below everything that reads the configuration.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "foundation/Value.h"

namespace qvb {

// The keys of a dictionary whose values are not null, in an open-addressing
// table: callers read keys again at every use, so a look-up is one hash, a
// mask and, mostly, one slot.
class ConfigIndex {
 public:
  void build(const fnd::Value& dic);
  const fnd::Value* find(std::string_view key) const noexcept {
    if (slots_.empty()) return nullptr;
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.value) return nullptr;
      if (slot.hash == hash && slot.key == key) return slot.value;
    }
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::string_view key;
    const fnd::Value* value = nullptr;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

class ConfigStore {
 public:
  struct Stored {
    AppContext* context = nullptr;
    fnd::Value dic;
    ConfigIndex index;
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
  static const Stored* currentStored() {
    AppContext* ctx = AppContext::currentOrNull();
    const Stored* recent = recent_.load(std::memory_order_acquire);
    if (recent && ctx && recent->context == ctx) return recent;
    return currentStoredSlow(ctx);
  }
  // Held while the configuration is being built, so two threads never build
  // it at once.
  std::mutex& loadMutex() { return loadMutex_; }
  AppContext& context() { return ctx_; }

 private:
  static const Stored* currentStoredSlow(AppContext* ctx);
  // The store most recently handed out, for the look-up's fast path. Cleared
  // by the store that owns it, so it never outlives its context.
  static inline std::atomic<const Stored*> recent_{nullptr};

  AppContext& ctx_;
  std::unique_ptr<Stored> owned_;
  std::atomic<const Stored*> stored_{nullptr};
  std::mutex loadMutex_;
};

}  // namespace qvb
