#pragma once
// The application delegate: lives for the whole process and holds the decoded
// configuration.

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "foundation/Value.h"

namespace qvb {

class AppContext;

class AppDelegate {
 public:
  explicit AppDelegate(AppContext& ctx) : ctx_(ctx) {}
  static AppDelegate& shared();

  // The decoded configuration with an index of its keys, built once when it
  // is stored, so that a look-up allocates nothing.
  struct PlistStore {
    AppContext* context = nullptr;
    fnd::Value dic;
    std::unordered_map<std::string_view, const fnd::Value*> index;
  };

  ~AppDelegate();

  // The decoded configuration, or null while none is loaded. Once stored it
  // never changes, so readers need no lock.
  const fnd::Value* plistDic() const {
    const PlistStore* s = plistStore();
    return s ? &s->dic : nullptr;
  }
  const PlistStore* plistStore() const { return plistDic_.load(std::memory_order_acquire); }
  // Stores the configuration once; later calls keep the first. Values that
  // are null stay in the dictionary; readers treat them as missing.
  const fnd::Value* setPlistDic(fnd::Value dic);
  // The store of the current context's delegate, or null while none is
  // loaded; skips the context's lock once a store has been seen.
  static const PlistStore* currentPlistStore();
  // Held while the configuration is being built, so two threads never build it at once.
  std::mutex& plistLoadMutex() { return plistLoadMutex_; }

  // Fills the router's pattern list from the configuration, once at launch.
  void readPrimitive();

  AppContext& context() { return ctx_; }

 private:
  AppContext& ctx_;
  std::unique_ptr<PlistStore> plistStore_;
  std::atomic<const PlistStore*> plistDic_{nullptr};
  std::mutex plistLoadMutex_;
};

}  // namespace qvb
