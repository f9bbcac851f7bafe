#pragma once
// The liveness settings: which actions (0 blink, 1 mouth, 2 head right,
// 3 head left, 4 head up, 5 head down, 6 shake), whether in order, how many.
// One per process. Main thread.

#include <vector>

namespace qvb {

class LivingConfigModel {
 public:
  static LivingConfigModel& sharedInstance();
  std::vector<int> liveActionArray;
  bool isByOrder = false;
  int numOfLiveness = 0;
  void resetState();
};

}  // namespace qvb
