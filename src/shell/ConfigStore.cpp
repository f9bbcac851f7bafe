#include "shell/ConfigStore.h"

#include "shell/AppContext.h"

namespace qvb {

namespace {
// The store most recently handed out, for the look-up fast path. Cleared by
// the store that owns it, so it never outlives its context.
std::atomic<const ConfigStore::Stored*> g_recent{nullptr};
}  // namespace

ConfigStore& ConfigStore::current() { return AppContext::current().shared<ConfigStore>(); }

ConfigStore::~ConfigStore() {
  const Stored* mine = owned_.get();
  if (mine) g_recent.compare_exchange_strong(mine, nullptr);
}

const fnd::Value* ConfigStore::store(fnd::Value dic) {
  if (auto* existing = this->dic()) return existing;
  auto made = std::make_unique<Stored>();
  made->context = &ctx_;
  made->dic = std::move(dic);
  if (made->dic.is_object()) {
    made->index.reserve(made->dic.size());
    for (auto it = made->dic.begin(); it != made->dic.end(); ++it)
      made->index.emplace(std::string_view(it.key()), &it.value());
  }
  owned_ = std::move(made);
  stored_.store(owned_.get(), std::memory_order_release);
  return &owned_->dic;
}

const ConfigStore::Stored* ConfigStore::currentStored() {
  AppContext* ctx = AppContext::currentOrNull();
  if (!ctx) return nullptr;
  const Stored* recent = g_recent.load(std::memory_order_acquire);
  if (recent && recent->context == ctx) return recent;
  const Stored* stored = ctx->shared<ConfigStore>().stored();
  if (stored) g_recent.store(stored, std::memory_order_release);
  return stored;
}

}  // namespace qvb
