#pragma once
// Commands that reach the push service's client (tags, alias, registration
// identifier, notification permission) and the motion sensors (gyroscope,
// accelerometer, step count).

#include "bridge/BridgeCommands.h"

namespace qvb {

class PushMotionCommands {
 public:
  PushMotionCommands() = delete;

  static void registerPushTag(const CommandCall& call);
  static void deletePushTags(const CommandCall& call);
  static void pushMsg(const CommandCall& call);
  static void GetRegistrationID(const CommandCall& call);
  static void SetJPushAlias(const CommandCall& call);
  static void GetStepCount(const CommandCall& call);
  static void StartGyro(const CommandCall& call);
  static void StopGyro(const CommandCall& call);
  static void StartAccelerate(const CommandCall& call);
  static void StopAccelerate(const CommandCall& call);
};

}  // namespace qvb
