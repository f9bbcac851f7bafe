#include "sdk/OneKeyLoginClient.h"

namespace qvb::sdk {

Call OneKeyLoginCalls::setup(const fnd::Value& parameters) {
  Call call("onekeylogin", "setup");
  if (!parameters.is_object()) return call;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    std::string text = it->is_string() ? it->get<std::string>() : fnd::toJson(*it);
    if (it.key() == OneKeyLoginClient::kAppSecret)
      call.secret(it.key(), text);
    else
      call.arg(it.key(), text);
  }
  return call;
}

void StandInOneKeyLoginClient::setup(const fnd::Value& parameters,
                                     std::weak_ptr<OneKeyLoginDelegate> delegate) {
  announce(OneKeyLoginCalls::setup(parameters), kNoServiceError);
  deliverWith(deliver_, [delegate = std::move(delegate)] {
    if (auto d = delegate.lock()) d->oneKeyLoginDidSetUp(false, kNoServiceError);
  });
}

}  // namespace qvb::sdk
