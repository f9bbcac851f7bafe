#pragma once
// The phone's step counter: how many steps the user took between two
// moments. The default phone has none; FakePedometer counts recorded steps
// in the asked window. Answers come on a queue thread, never before the
// query returns.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/GlobalQueue.h"

namespace qvb::dev {

using TimePoint = std::chrono::system_clock::time_point;

struct PedometerData {
  TimePoint startDate;
  TimePoint endDate;
  long numberOfSteps = 0;
};

// Local midnight of the day `t` falls in, by the calendar (so a day with a
// daylight-saving change starts where the clock showed 00:00:00).
TimePoint startOfLocalDay(TimePoint t);

class Pedometer {
 public:
  // The data, or nullopt with an error text.
  using Handler = std::function<void(const std::optional<PedometerData>& data, const std::string& error)>;
  virtual ~Pedometer() = default;
  virtual bool isStepCountingAvailable() const = 0;
  // Traced. Any thread.
  virtual void queryPedometerData(TimePoint from, TimePoint to, fnd::GlobalQueue& queue, Handler handler) = 0;
};

class NoPedometer final : public Pedometer {
 public:
  bool isStepCountingAvailable() const override { return false; }
  void queryPedometerData(TimePoint from, TimePoint to, fnd::GlobalQueue& queue, Handler handler) override;
};

// Steps recorded at moments; a query counts those inside [from, to].
class FakePedometer final : public Pedometer {
 public:
  struct Steps {
    TimePoint at;
    long count = 0;
  };
  bool isStepCountingAvailable() const override { return true; }
  void queryPedometerData(TimePoint from, TimePoint to, fnd::GlobalQueue& queue, Handler handler) override;
  void setSteps(std::vector<Steps> steps);
  // Every later query fails with this error (empty: answers again).
  void setFailure(std::string error);

 private:
  mutable std::mutex mutex_;
  std::vector<Steps> steps_;
  std::string failure_;
};

}  // namespace qvb::dev
