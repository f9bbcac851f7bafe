#include "services/social/UserManager.h"

#include "shell/AppContext.h"

namespace qvb {

UserManager& UserManager::shareInstance() { return AppContext::current().shared<UserManager>(); }

std::string UserManager::cookieString() const {
  std::lock_guard lock(mutex_);
  return cookieString_;
}

void UserManager::setCookieString(std::string cookies) {
  std::lock_guard lock(mutex_);
  cookieString_ = std::move(cookies);
}

}  // namespace qvb
