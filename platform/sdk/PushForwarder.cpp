/*
 * Passes the notification centre's callbacks to a weakly held push delegate, and completes them
 * itself once that delegate is gone.
 */
#include "sdk/PushForwarder.h"

#include "ui/Application.h"
#include "ui/UIContext.h"

namespace qvb::sdk {

void PushForwarder::install(const std::shared_ptr<PushForwarder>& forwarder) {
  // Without a current UI context this does nothing and reports nothing.
  if (auto* ui = ui::UIContext::currentOrNull()) ui->application().setNotificationCenterDelegate(forwarder);
}

void PushForwarder::willPresentNotification(const fnd::Value& userInfo,
                                            std::function<void(unsigned)> completion) {
  // The lock keeps the delegate alive during the call. 0 asks for no banner.
  if (auto d = delegate_.lock())
    d->willPresent(userInfo, std::move(completion));
  else
    completion(0);
}

void PushForwarder::didReceiveNotificationResponse(const fnd::Value& userInfo,
                                                   std::function<void()> completion) {
  if (auto d = delegate_.lock())
    d->didReceiveResponse(userInfo, std::move(completion));
  else
    completion();
}

}  // namespace qvb::sdk
