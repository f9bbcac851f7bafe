#include "services/social/OXLogin.h"

#include "foundation/Log.h"
#include "shell/AppContext.h"

namespace qvb {

namespace {

// The context hands out references; the client needs an owner to watch.
struct OXLoginHolder {
  std::shared_ptr<OXLogin> login = std::make_shared<OXLogin>();
};

}  // namespace

std::shared_ptr<OXLogin> OXLogin::shareOXLogin() {
  return AppContext::current().shared<OXLoginHolder>().login;
}

void OXLogin::oneKeyLoginDidSetUp(bool ready, const std::string& error) {
  fnd::log(ready ? std::string("one-key login: ready") : "one-key login: not ready: " + error);
}

}  // namespace qvb
