#pragma once
// The carriers' one-key login service of the app. For now only what the web
// container needs: the process-wide object that the one-key login client
// tells how its set-up went. Main thread.

#include <memory>
#include <string>

#include "sdk/OneKeyLoginClient.h"

namespace qvb {

class OXLogin : public sdk::OneKeyLoginDelegate {
 public:
  // The process-wide service, made on first use.
  static std::shared_ptr<OXLogin> shareOXLogin();

  // The client's answer to the set-up; logged.
  void oneKeyLoginDidSetUp(bool ready, const std::string& error) override;
};

}  // namespace qvb
