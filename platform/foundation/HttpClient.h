#pragma once
// The HTTP client on libcurl. Transfers run on background threads; every
// reply is delivered on the main queue.

#include "foundation/GlobalQueue.h"
#include "foundation/RunLoop.h"

namespace qvb::fnd {

class HttpClient {
 public:
  HttpClient(RunLoop& mainLoop, GlobalQueue& queue);

 private:
  RunLoop& mainLoop_;
  GlobalQueue& queue_;
};

}  // namespace qvb::fnd
