/*
 * Runs each sensor as a chain of one-shot timers on the UI context's run loop, where every tick
 * reads a sample, sets the next timer and then calls the handler. The base class owns the timers,
 * the handlers and a generation number per sensor, while its subclasses supply only isAvailable()
 * and read(). A failed reading breaks the chain after the error has been handed over. One subclass
 * reads sensor files below a sysfs root, and another plays back a list of samples.
 */
#include "device/MotionManager.h"

#include <algorithm>
#include <charconv>

#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "ui/UIContext.h"

namespace qvb::dev {

namespace {

const char* nameOf(MotionSensor s) { return s == MotionSensor::Gyro ? "gyro" : "accelerometer"; }

constexpr double kStandardGravity = 9.80665;

}  // namespace

// A pending timer holds a raw pointer to this object, so both sensors' timers are cancelled here.
// Without a loop nothing was ever scheduled.
MotionManager::~MotionManager() {
  *alive_ = false;
  if (!loop_) return;
  for (auto* s : {&gyro_, &accelerometer_})
    if (s->timer) loop_->cancel(s->timer);
}

void MotionManager::setUpdateInterval(MotionSensor sensor, double seconds) {
  // Not a number or too fast: the fastest the sensors go.
  stream(sensor).interval = seconds >= 0.01 ? seconds : 0.01;
}

void MotionManager::startUpdates(MotionSensor sensor, Handler handler) {
  if (!isAvailable(sensor)) return;
  if (!loop_) loop_ = &ui::UIContext::current().runLoop();
  auto& s = stream(sensor);
  if (s.timer) loop_->cancel(s.timer);
  s.timer = 0;
  // Voids a tick of the earlier run that might still fire, so a restart cannot leave two chains
  // going for one sensor.
  ++s.generation;
  s.handler = std::move(handler);
  fnd::trace(std::string("motion start ") + nameOf(sensor) + " " + fnd::formatFixed(s.interval));
  schedule(sensor);
}

void MotionManager::stopUpdates(MotionSensor sensor) {
  auto& s = stream(sensor);
  // Raised even when no timer is pending, so a tick scheduled earlier finds a different number and
  // returns.
  ++s.generation;
  if (!s.timer) return;
  if (loop_) loop_->cancel(s.timer);
  s.timer = 0;
  s.handler = nullptr;
  fnd::trace(std::string("motion stop ") + nameOf(sensor));
}

void MotionManager::schedule(MotionSensor sensor) {
  auto& s = stream(sensor);
  std::weak_ptr<bool> alive = alive_;
  unsigned long generation = s.generation;
  // The interval is read again for every tick, so a change made while the sensor runs takes effect
  // once the timer already pending has fired.
  s.timer = loop_->postAfter(s.interval, [this, alive, sensor, generation] {
    // The weak pointer no longer locks once the manager is destroyed, so this test must come
    // before anything reached through `this`.
    if (!alive.lock()) return;
    auto& st = stream(sensor);
    if (st.generation != generation) return;
    st.timer = 0;
    Reading reading = read(sensor);
    // A copy, because the handler may itself call stopUpdates() or startUpdates(), which clear or
    // replace the stored one while it runs.
    Handler handler = st.handler;
    if (reading.sample) {
      // Scheduled before the handler is called, so a stopUpdates() from inside the handler finds a
      // timer to cancel. No member is touched after the handler returns.
      schedule(sensor);
    } else {
      // An error ends the updates.
      ++st.generation;
      st.handler = nullptr;
    }
    if (handler) handler(reading.sample, reading.sample ? std::string() : reading.error);
  });
}

// --- IIO ---

std::optional<MotionSample> IioMotionManager::readChannels(const std::filesystem::path& device,
                                                           const std::string& type) {
  auto number = [&](const std::string& name) -> std::optional<double> {
    auto text = fnd::readFile(device / name);
    if (!text) return std::nullopt;
    // The kernel writes C-locale numbers; from_chars reads them whatever
    // locale GTK chose.
    std::string_view trimmed = fnd::trimAsciiSpace(*text);
    double v = 0;
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), v);
    // The whole trimmed text must be the number: "12" passes, while "12abc" and an empty file
    // count as unreadable.
    if (trimmed.empty() || ec != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return v;
  };
  // Per axis first, then shared by the group; a missing offset is 0, a
  // missing scale 1.
  auto axis = [&](const char* a) -> std::optional<double> {
    std::string prefix = "in_" + type + "_";
    auto raw = number(prefix + a + "_raw");
    if (!raw) return std::nullopt;
    auto offset = number(prefix + a + "_offset");
    if (!offset) offset = number(prefix + "offset");
    auto scale = number(prefix + a + "_scale");
    if (!scale) scale = number(prefix + "scale");
    // With raw 100, offset 4 and scale 0.5 the axis reads (100 + 4) × 0.5 = 52.
    return (*raw + offset.value_or(0)) * scale.value_or(1);
  };
  auto x = axis("x");
  auto y = axis("y");
  auto z = axis("z");
  if (!x || !y || !z) return std::nullopt;
  return MotionSample{*x, *y, *z};
}

std::shared_ptr<IioMotionManager> IioMotionManager::probe(const std::filesystem::path& sysfsRoot) {
  std::error_code ec;
  std::filesystem::path root = sysfsRoot / "bus" / "iio" / "devices";
  std::vector<std::filesystem::path> devices;
  // A missing or unreadable folder sets `ec` and leaves the list empty, which ends in a null
  // result below instead of an exception.
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    devices.push_back(it->path());
  // The first device of each kind, in name order, so a machine gives the
  // same answer every time.
  std::sort(devices.begin(), devices.end());
  std::optional<std::filesystem::path> accel;
  std::optional<std::filesystem::path> anglvel;
  for (const auto& device : devices) {
    // A trial reading decides, so a device lacking one of its three axes is passed over. One
    // device may serve as both sensors.
    if (!accel && readChannels(device, "accel")) accel = device;
    if (!anglvel && readChannels(device, "anglvel")) anglvel = device;
  }
  if (!accel && !anglvel) return nullptr;
  return std::make_shared<IioMotionManager>(accel, anglvel);
}

bool IioMotionManager::isAvailable(MotionSensor sensor) const {
  return sensor == MotionSensor::Gyro ? anglvel_.has_value() : accel_.has_value();
}

MotionManager::Reading IioMotionManager::read(MotionSensor sensor) {
  if (sensor == MotionSensor::Gyro) {
    // The path can be dereferenced because startUpdates() schedules a reading only for an
    // available sensor, and the paths never change after construction.
    if (auto s = readChannels(*anglvel_, "anglvel")) return {s, {}};
    return {std::nullopt, "the gyroscope cannot be read"};
  }
  auto s = readChannels(*accel_, "accel");
  if (!s) return {std::nullopt, "the accelerometer cannot be read"};
  // The kernel's m/s² become g: a reading of 9.80665 is handed over as 1.
  return {MotionSample{s->x / kStandardGravity, s->y / kStandardGravity, s->z / kStandardGravity}, {}};
}

// --- fake ---

void FakeMotionManager::setSamples(MotionSensor sensor, std::vector<MotionSample> samples) {
  auto& p = sensor == MotionSensor::Gyro ? gyro_ : accelerometer_;
  p.samples = std::move(samples);
  // Back to the start, since an index kept from a longer list could lie past the end of the new
  // one.
  p.next = 0;
}

void FakeMotionManager::setFailure(MotionSensor sensor, std::string error) {
  (sensor == MotionSensor::Gyro ? gyro_ : accelerometer_).failure = std::move(error);
}

MotionManager::Reading FakeMotionManager::read(MotionSensor sensor) {
  auto& p = sensor == MotionSensor::Gyro ? gyro_ : accelerometer_;
  if (!p.failure.empty()) return {std::nullopt, p.failure};
  // The list can be emptied while updates run; returning here also keeps the modulo below from
  // dividing by zero.
  if (p.samples.empty()) return {std::nullopt, "no sensor"};
  MotionSample s = p.samples[p.next];
  // Three samples play as 0, 1, 2, 0 and so on.
  p.next = (p.next + 1) % p.samples.size();
  return {s, {}};
}

}  // namespace qvb::dev
