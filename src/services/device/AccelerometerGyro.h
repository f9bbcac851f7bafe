#pragma once
// Gyroscope and accelerometer samples streamed to a block on the main
// thread, one process-wide object over the platform's motion manager. Main
// thread.

#include <functional>

#include "device/MotionManager.h"

namespace qvb {

class AccelerometerGyro {
 public:
  // x, y, z of a sample, in single precision as the sensors give them.
  using Block = std::function<void(float x, float y, float z)>;

  static AccelerometerGyro& sharedGravity();

  // Update interval of the next start, in seconds.
  float timeInterval = 0.1F;
  void setTimeInterval(float seconds) { timeInterval = seconds; }

  // Without the sensor: logs "设备没有陀螺仪" / "设备没有加速器" and the
  // block is never called. Starting again replaces the block.
  void startGyroUpdatesBlock(Block block);
  void startAccelerometerUpdatesBlock(Block block);
  void stopGyro();
  void stopAccelerometer();

  // A sample handed to the main thread reaches the installed block here.
  void gyroUpdate(const dev::MotionSample& sample);
  void accelerometerUpdate(const dev::MotionSample& sample);

  Block completeBlockGyro;
  Block completeBlockAccelerometer;

 private:
  void start(dev::MotionSensor sensor, Block block);
};

}  // namespace qvb
