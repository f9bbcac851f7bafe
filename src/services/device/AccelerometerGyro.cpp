/*
 * Streams sensor samples from the motion manager to one block per sensor. A start checks that the
 * sensor exists, sets the interval and registers a callback; that callback installs the block and
 * posts the sample to the run loop, where the update methods pass it on in single precision.
 */
#include "services/device/AccelerometerGyro.h"

#include "core/AppContext.h"
#include "foundation/Log.h"

namespace qvb {

namespace {

AppContext& ctx() { return AppContext::current(); }
dev::MotionManager& manager() { return *ctx().devices().motionManager; }

}  // namespace

AccelerometerGyro& AccelerometerGyro::sharedGravity() { return ctx().shared<AccelerometerGyro>(); }

void AccelerometerGyro::startGyroUpdatesBlock(Block block) {
  if (!manager().isGyroAvailable()) {
    fnd::log("设备没有陀螺仪");
    return;
  }
  start(dev::MotionSensor::Gyro, std::move(block));
}

void AccelerometerGyro::startAccelerometerUpdatesBlock(Block block) {
  if (!manager().isAccelerometerAvailable()) {
    fnd::log("设备没有加速器");
    return;
  }
  start(dev::MotionSensor::Accelerometer, std::move(block));
}

void AccelerometerGyro::start(dev::MotionSensor sensor, Block block) {
  // The interval is read only here, so a change to timeInterval while updates are running waits
  // for the next start.
  manager().setUpdateInterval(sensor, timeInterval);
  auto& loop = ctx().runLoop();
  manager().startUpdates(
      sensor, [this, &loop, sensor, block = std::move(block)](const std::optional<dev::MotionSample>& sample,
                                                              const std::string& error) {
        if (!sample) {
          // The manager has stopped this sensor's updates.
          fnd::log(sensor == dev::MotionSensor::Gyro ? "gryerror:" + error : error);
          return;
        }
        // The block given at start becomes the installed one; the sample is
        // handed on without waiting, so blocks run in sample order.
        bool gyro = sensor == dev::MotionSensor::Gyro;
        (gyro ? completeBlockGyro : completeBlockAccelerometer) = block;
        // The sample is copied into the task because the task can run after the callback, and the
        // reference it was given, have ended.
        loop.post([this, gyro, s = *sample] { gyro ? gyroUpdate(s) : accelerometerUpdate(s); });
      });
}

// Stopping leaves completeBlockGyro installed, so a sample already posted to the loop still
// reaches it afterwards.
void AccelerometerGyro::stopGyro() { manager().stopUpdates(dev::MotionSensor::Gyro); }

void AccelerometerGyro::stopAccelerometer() { manager().stopUpdates(dev::MotionSensor::Accelerometer); }

void AccelerometerGyro::gyroUpdate(const dev::MotionSample& s) {
  // The block is looked up when the task runs, not when the sample arrived, so a waiting sample
  // goes to whichever block is installed by then.
  if (completeBlockGyro)
    completeBlockGyro(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
}

void AccelerometerGyro::accelerometerUpdate(const dev::MotionSample& s) {
  if (completeBlockAccelerometer)
    completeBlockAccelerometer(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
}

}  // namespace qvb
