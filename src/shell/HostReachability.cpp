#include "shell/HostReachability.h"

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/AppContext.h"

namespace qvb {

// Shared with the lookup's thread, which may outlive the service.
struct HostLookups {
  std::mutex mutex;
  // Set when the service goes away: nothing is answered after that.
  bool abandoned = false;
  bool running = false;
  std::vector<HostReachability::Answer> waiting;
};

namespace {

using Status = fnd::Reachability::Status;

// Whether the service that shares `weak` is still there.
bool present(const std::weak_ptr<HostLookups>& weak) {
  auto lookups = weak.lock();
  if (!lookups) return false;
  std::lock_guard lock(lookups->mutex);
  return !lookups->abandoned;
}

// The test's status once the name did or did not resolve. Main thread.
Status statusOf(const fnd::Reachability& test, bool resolved) {
  if (auto forced = test.forcedStatus()) return *forced;  // forced while it resolved
  return resolved ? test.reachableStatus() : Status::NotReachable;
}

}  // namespace

HostReachability::HostReachability(AppContext& ctx) : ctx_(ctx), lookups_(std::make_shared<HostLookups>()) {}

HostReachability::~HostReachability() {
  std::lock_guard lock(lookups_->mutex);
  lookups_->abandoned = true;
  lookups_->waiting.clear();
}

HostReachability& HostReachability::shared() { return AppContext::current().shared<HostReachability>(); }

void HostReachability::currentStatus(Answer answer) {
  fnd::Reachability& test = ctx_.reachability();
  std::weak_ptr<HostLookups> weak = lookups_;
  if (auto forced = test.forcedStatus()) {
    ctx_.runLoop().post([weak, status = *forced, answer = std::move(answer)] {
      if (present(weak)) answer(status);
    });
    return;
  }
  std::lock_guard lock(lookups_->mutex);
  lookups_->waiting.push_back(std::move(answer));
  if (lookups_->running) return;
  lookups_->running = true;
  // The service lives until its context ends, and the context's loop and
  // test after it: the thread posts only while the service is there.
  std::thread([lookups = lookups_, host = test.host(), &loop = ctx_.runLoop(), &test] {
    // A test of the same name resolves it, and only that: a resolved name is
    // never NotReachable.
    const bool resolved = fnd::Reachability(host).isReachable();
    std::lock_guard lock(lookups->mutex);
    lookups->running = false;
    if (lookups->abandoned) return;
    loop.post(
        [weak = std::weak_ptr(lookups), &test, resolved, answers = std::exchange(lookups->waiting, {})] {
          if (!present(weak)) return;
          const Status status = statusOf(test, resolved);
          for (const auto& answer : answers) answer(status);
        });
  }).detach();
}

}  // namespace qvb
