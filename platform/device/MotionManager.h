#pragma once
// The phone's motion sensors: the gyroscope (rotation rate, rad/s) and the
// accelerometer (acceleration, g), each streaming samples at its update
// interval to a handler while it runs. The default phone has neither;
// IioMotionManager reads the machine's industrial-I/O channels where the
// kernel has them; FakeMotionManager plays recorded samples. Samples are
// taken on the run loop's clock and handed over on the main thread. Main
// thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"

namespace qvb::dev {

struct MotionSample {
  double x = 0;
  double y = 0;
  double z = 0;
  bool operator==(const MotionSample&) const = default;
};

enum class MotionSensor { Gyro, Accelerometer };

class MotionManager {
 public:
  // A sample, or the error that ended the updates ("" when there is none).
  using Handler = std::function<void(const std::optional<MotionSample>& sample, const std::string& error)>;

  MotionManager() = default;
  virtual ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  virtual bool isAvailable(MotionSensor sensor) const = 0;
  bool isGyroAvailable() const { return isAvailable(MotionSensor::Gyro); }
  bool isAccelerometerAvailable() const { return isAvailable(MotionSensor::Accelerometer); }

  // Seconds between samples, from the next start on (at least 0.01).
  void setUpdateInterval(MotionSensor sensor, double seconds);
  double updateInterval(MotionSensor sensor) const { return stream(sensor).interval; }

  // Starts (or restarts, replacing the handler) the sensor's updates; the
  // first sample comes one interval later. Nothing when it is not available.
  // An error stops the updates after it has been handed over. Traced.
  void startUpdates(MotionSensor sensor, Handler handler);
  void stopUpdates(MotionSensor sensor);
  bool isActive(MotionSensor sensor) const { return stream(sensor).timer != 0; }

 protected:
  // The sensor's current sample, or an error text.
  struct Reading {
    std::optional<MotionSample> sample;
    std::string error;
  };
  virtual Reading read(MotionSensor sensor) = 0;

 private:
  struct Stream {
    double interval = 0.1;
    Handler handler;
    fnd::RunLoop::TimerId timer = 0;
    // Bumped on every start and stop, so a timer of an earlier run is void.
    unsigned long generation = 0;
  };
  Stream& stream(MotionSensor s) { return s == MotionSensor::Gyro ? gyro_ : accelerometer_; }
  const Stream& stream(MotionSensor s) const { return s == MotionSensor::Gyro ? gyro_ : accelerometer_; }
  void schedule(MotionSensor sensor);

  // The UI context's loop, from the first start on.
  fnd::RunLoop* loop_ = nullptr;
  Stream gyro_;
  Stream accelerometer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A phone without motion sensors.
class NoMotion final : public MotionManager {
 public:
  bool isAvailable(MotionSensor) const override { return false; }

 protected:
  Reading read(MotionSensor) override { return {std::nullopt, "no sensor"}; }
};

// The machine's IIO sensors under `sysfsRoot`/bus/iio/devices: a device with
// in_accel_{x,y,z}_raw is the accelerometer (m/s² read as g), one with
// in_anglvel_{x,y,z}_raw the gyroscope (rad/s). Each axis is
// (raw + offset) × scale, the offset and scale per axis or shared.
class IioMotionManager final : public MotionManager {
 public:
  // Null when the tree holds neither sensor.
  static std::shared_ptr<IioMotionManager> probe(const std::filesystem::path& sysfsRoot);
  IioMotionManager(std::optional<std::filesystem::path> accel, std::optional<std::filesystem::path> anglvel)
      : accel_(std::move(accel)), anglvel_(std::move(anglvel)) {}
  bool isAvailable(MotionSensor sensor) const override;

  // One sample of the channel group `type` ("accel", "anglvel") in the
  // device folder, in the kernel's units; nullopt when a file is missing or
  // not a number.
  static std::optional<MotionSample> readChannels(const std::filesystem::path& device,
                                                  const std::string& type);

 protected:
  Reading read(MotionSensor sensor) override;

 private:
  std::optional<std::filesystem::path> accel_;
  std::optional<std::filesystem::path> anglvel_;
};

// Plays samples in turn, looping; a sensor without samples is absent. A
// failure, once set, ends the next update with that error.
class FakeMotionManager final : public MotionManager {
 public:
  bool isAvailable(MotionSensor sensor) const override { return !samples(sensor).empty(); }
  void setSamples(MotionSensor sensor, std::vector<MotionSample> samples);
  void setFailure(MotionSensor sensor, std::string error);

 protected:
  Reading read(MotionSensor sensor) override;

 private:
  struct Played {
    std::vector<MotionSample> samples;
    std::size_t next = 0;
    std::string failure;
  };
  const std::vector<MotionSample>& samples(MotionSensor s) const {
    return (s == MotionSensor::Gyro ? gyro_ : accelerometer_).samples;
  }
  Played gyro_;
  Played accelerometer_;
};

}  // namespace qvb::dev
