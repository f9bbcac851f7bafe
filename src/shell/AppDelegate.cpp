#include "shell/AppDelegate.h"

#include "shell/AppContext.h"

namespace qvb {

AppDelegate& AppDelegate::shared() { return AppContext::current().shared<AppDelegate>(); }

namespace {
// The store most recently handed out, for the look-up fast path. Cleared by
// the delegate that owns it, so it never outlives its context.
std::atomic<const AppDelegate::PlistStore*> g_recentPlist{nullptr};
}  // namespace

AppDelegate::~AppDelegate() {
  const PlistStore* mine = plistStore_.get();
  if (mine) g_recentPlist.compare_exchange_strong(mine, nullptr);
}

const fnd::Value* AppDelegate::setPlistDic(fnd::Value dic) {
  if (auto* existing = plistDic()) return existing;
  auto store = std::make_unique<PlistStore>();
  store->context = &ctx_;
  store->dic = std::move(dic);
  if (store->dic.is_object()) {
    store->index.reserve(store->dic.size());
    for (auto it = store->dic.begin(); it != store->dic.end(); ++it)
      store->index.emplace(std::string_view(it.key()), &it.value());
  }
  plistStore_ = std::move(store);
  plistDic_.store(plistStore_.get(), std::memory_order_release);
  return &plistStore_->dic;
}

const AppDelegate::PlistStore* AppDelegate::currentPlistStore() {
  AppContext* ctx = AppContext::currentOrNull();
  if (!ctx) return nullptr;
  const PlistStore* recent = g_recentPlist.load(std::memory_order_acquire);
  if (recent && recent->context == ctx) return recent;
  const PlistStore* store = ctx->shared<AppDelegate>().plistStore();
  if (store) g_recentPlist.store(store, std::memory_order_release);
  return store;
}

}  // namespace qvb
