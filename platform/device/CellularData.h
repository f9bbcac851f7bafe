#pragma once
// Whether the user lets the app use cellular data, as the phone's settings
// say. Asked from any thread; the answer goes to a block on a background
// queue, as the phone delivers it.

#include <functional>
#include <mutex>

#include "foundation/GlobalQueue.h"

namespace qvb::dev {

// Restricted: the user forbade cellular data for the app. Unknown: the phone
// cannot tell (no cellular radio, or not asked yet).
enum class CellularRestriction { Unknown, Restricted, NotRestricted };

class CellularData {
 public:
  virtual ~CellularData() = default;
  // The state now. Any thread.
  virtual CellularRestriction restrictedState() const = 0;

  // Hands the state to `report` on `queue`, never on the calling thread.
  void reportRestrictedState(fnd::GlobalQueue& queue, std::function<void(CellularRestriction)> report) const {
    queue.async([state = restrictedState(), report = std::move(report)] { report(state); });
  }
};

// A phone that cannot tell: no restriction known.
class UnknownCellularData final : public CellularData {
 public:
  CellularRestriction restrictedState() const override { return CellularRestriction::Unknown; }
};

// Answers what it is told; starts as UnknownCellularData does. Any thread.
class FakeCellularData final : public CellularData {
 public:
  CellularRestriction restrictedState() const override {
    std::lock_guard lock(mutex_);
    return state_;
  }
  void setRestrictedState(CellularRestriction state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }

 private:
  mutable std::mutex mutex_;
  CellularRestriction state_ = CellularRestriction::Unknown;
};

}  // namespace qvb::dev
