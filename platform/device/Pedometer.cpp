/*
 * Answers step queries through a queue, so the handler is not run inside the query call itself.
 * Each query is traced first, in whole seconds since the epoch, even when no handler was given.
 */
#include "device/Pedometer.h"

#include <ctime>

#include "foundation/Log.h"

namespace qvb::dev {

namespace {

void traceQuery(TimePoint from, TimePoint to) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  fnd::trace("pedometer query " + std::to_string(duration_cast<seconds>(from.time_since_epoch()).count()) +
             " " + std::to_string(duration_cast<seconds>(to.time_since_epoch()).count()));
}

}  // namespace

TimePoint startOfLocalDay(TimePoint t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  // Broken down in the local time zone, so that clearing the clock fields below gives local
  // midnight and not UTC midnight.
  localtime_r(&seconds, &local);
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  // Let the calendar decide whether midnight was summer or winter time.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void NoPedometer::queryPedometerData(TimePoint from, TimePoint to, fnd::GlobalQueue& queue, Handler handler) {
  traceQuery(from, to);
  if (handler)
    queue.async([handler = std::move(handler)] { handler(std::nullopt, "step counting is not available"); });
}

void FakePedometer::queryPedometerData(TimePoint from, TimePoint to, fnd::GlobalQueue& queue,
                                       Handler handler) {
  traceQuery(from, to);
  std::optional<PedometerData> data;
  std::string error;
  {
    // The answer is worked out under the lock but posted after its release, so a handler may call
    // setSteps() or setFailure() without deadlocking.
    std::lock_guard lock(mutex_);
    if (!failure_.empty()) {
      error = failure_;
    } else {
      // Both ends count: 5 steps at `from` and 7 at `to` make 12. A window that ends before it
      // starts gives 0.
      data = PedometerData{from, to, 0};
      for (const auto& s : steps_)
        if (s.at >= from && s.at <= to) data->numberOfSteps += s.count;
    }
  }
  if (handler) queue.async([handler = std::move(handler), data, error] { handler(data, error); });
}

void FakePedometer::setSteps(std::vector<Steps> steps) {
  std::lock_guard lock(mutex_);
  steps_ = std::move(steps);
}

void FakePedometer::setFailure(std::string error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

}  // namespace qvb::dev
