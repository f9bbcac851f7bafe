/*
 * Builds the key index of one configuration and publishes both together for reading without a
 * lock. store fills a heap block completely and only then makes its address visible; the slow
 * look-up remembers that address in recent_, and the destructor takes it back.
 */
#include "core/ConfigStore.h"

#include <bit>

namespace qvb {

void ConfigIndex::build(const fnd::Value& dic) {
  slots_.clear();
  mask_ = 0;
  if (!dic.is_object() || dic.empty()) return;
  // At most half full, so a miss ends soon.
  const std::size_t size = std::bit_ceil(dic.size() * 2);
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  for (auto it = dic.begin(); it != dic.end(); ++it) {
    if (it->is_null()) continue;  // a null reads as missing
    std::string_view key = it.key();
    const std::size_t hash = std::hash<std::string_view>{}(key);
    std::size_t i = hash & mask_;
    while (slots_[i].value) i = (i + 1) & mask_;
    slots_[i] = Slot{hash, key, &it.value()};
  }
}

ConfigStore& ConfigStore::current() { return AppContext::current().shared<ConfigStore>(); }

ConfigStore::~ConfigStore() {
  const Stored* mine = owned_.get();
  // Clears recent_ only while it still points at this store's own data; another context's entry
  // stays.
  if (mine) recent_.compare_exchange_strong(mine, nullptr);
}

const fnd::Value* ConfigStore::store(fnd::Value dic) {
  if (auto* existing = this->dic()) return existing;
  auto made = std::make_unique<Stored>();
  made->context = &ctx_;
  made->dic = std::move(dic);
  // Built after the move, since the index keeps views and pointers into this very dictionary.
  made->index.build(made->dic);
  owned_ = std::move(made);
  stored_.store(owned_.get(), std::memory_order_release);
  return &owned_->dic;
}

const ConfigStore::Stored* ConfigStore::currentStoredSlow(AppContext* ctx) {
  if (!ctx) return nullptr;
  const Stored* stored = ctx->shared<ConfigStore>().stored();
  if (stored) recent_.store(stored, std::memory_order_release);
  return stored;
}

}  // namespace qvb
