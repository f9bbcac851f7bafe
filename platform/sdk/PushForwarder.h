#pragma once
// What the system's notification centre hands a registered push client
// (a push shown while the app is in front, the user's answer to one) goes
// on to the client's delegate; with none, it completes at once. A client
// makes one when it registers and keeps it while it lives.

#include <functional>
#include <memory>

#include "sdk/PushClient.h"
#include "ui/ApplicationDelegate.h"

namespace qvb::sdk {

class PushForwarder : public ui::UserNotificationCenterDelegate {
 public:
  explicit PushForwarder(std::weak_ptr<PushDelegate> delegate) : delegate_(std::move(delegate)) {}
  // Becomes the centre's delegate when a UI context is current.
  static void install(const std::shared_ptr<PushForwarder>& forwarder);

  void willPresentNotification(const fnd::Value& userInfo, std::function<void(unsigned)> completion) override;
  void didReceiveNotificationResponse(const fnd::Value& userInfo, std::function<void()> completion) override;

 private:
  std::weak_ptr<PushDelegate> delegate_;
};

}  // namespace qvb::sdk
