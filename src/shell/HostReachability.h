#pragma once
// The reachability test of the configured host, asked without holding a
// shared queue: resolving a name may wait on the network for seconds, so it
// runs on a thread of its own, one lookup at a time, and every question
// asked while a lookup runs shares its answer, in the order asked. One per
// process.

#include <functional>
#include <memory>

#include "foundation/Reachability.h"

namespace qvb {

class AppContext;
struct HostLookups;

class HostReachability {
 public:
  using Answer = std::function<void(fnd::Reachability::Status status)>;

  explicit HostReachability(AppContext& ctx);
  // Nothing is answered after it.
  ~HostReachability();
  HostReachability(const HostReachability&) = delete;
  HostReachability& operator=(const HostReachability&) = delete;

  static HostReachability& shared();

  // The status the context's reachability test gives (a forced one at once,
  // without a lookup), answered on the main queue, never before this
  // returns. Main thread.
  void currentStatus(Answer answer);

 private:
  AppContext& ctx_;
  std::shared_ptr<HostLookups> lookups_;
};

}  // namespace qvb
