#pragma once
// The application delegate: lives for the whole process and holds the decoded
// configuration.

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/Value.h"

namespace qvb {

class AppContext;

class AppDelegate {
 public:
  explicit AppDelegate(AppContext& ctx) : ctx_(ctx) {}
  static AppDelegate& shared();

  // The decoded configuration, or null while none is loaded. Once stored it
  // never changes, so readers need no lock.
  const fnd::Value* plistDic() const { return plistDic_.load(std::memory_order_acquire); }
  // Stores the configuration once; later calls keep the first.
  const fnd::Value* setPlistDic(fnd::Value dic);
  // Held while the configuration is being built, so two threads never build it at once.
  std::mutex& plistLoadMutex() { return plistLoadMutex_; }

  // Fills the router's pattern list from the configuration, once at launch.
  void readPrimitive();

  AppContext& context() { return ctx_; }

 private:
  AppContext& ctx_;
  std::unique_ptr<fnd::Value> plistStore_;
  std::atomic<const fnd::Value*> plistDic_{nullptr};
  std::mutex plistLoadMutex_;
};

}  // namespace qvb
