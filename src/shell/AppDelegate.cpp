/*
 * Finds the process-wide delegate through the current context and forwards its dictionary calls to
 * that context's ConfigStore, which holds the data.
 */
#include "shell/AppDelegate.h"

#include "shell/AppContext.h"
#include "shell/ConfigStore.h"

namespace qvb {

AppDelegate& AppDelegate::shared() { return AppContext::current().shared<AppDelegate>(); }

AppDelegate::~AppDelegate() = default;

const fnd::Value* AppDelegate::plistDic() const { return ctx_.shared<ConfigStore>().dic(); }

const fnd::Value* AppDelegate::setPlistDic(fnd::Value dic) {
  return ctx_.shared<ConfigStore>().store(std::move(dic));
}

}  // namespace qvb
