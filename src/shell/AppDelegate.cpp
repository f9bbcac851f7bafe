#include "shell/AppDelegate.h"

#include "shell/AppContext.h"

namespace qvb {

AppDelegate& AppDelegate::shared() { return AppContext::current().shared<AppDelegate>(); }

const fnd::Value* AppDelegate::setPlistDic(fnd::Value dic) {
  if (auto* existing = plistDic()) return existing;
  plistStore_ = std::make_unique<fnd::Value>(std::move(dic));
  plistDic_.store(plistStore_.get(), std::memory_order_release);
  return plistStore_.get();
}

}  // namespace qvb
