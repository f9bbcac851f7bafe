// The machine's IIO motion sensors, read from fixture trees, and the
// manager's clock: one sample per interval, an error ends the stream.

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "device/MotionManager.h"
#include "support/TestContext.h"

namespace qvb::dev {
namespace {

using test::TempDir;

void write(const std::filesystem::path& file, const std::string& text) {
  // Creates the whole device path first, since opening a file for writing doesn't create
  // directories.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::filesystem::path device(const TempDir& root, const std::string& name) {
  return root.path() / "bus" / "iio" / "devices" / name;
}

TEST(IioMotion, ChannelsAreScaledAndOffsetPerAxisOrShared) {
  TempDir root;
  auto accel = device(root, "iio:device0");
  write(accel / "name", "accel_3d\n");
  write(accel / "in_accel_x_raw", "1000\n");
  write(accel / "in_accel_y_raw", "-500\n");
  write(accel / "in_accel_z_raw", "0\n");
  write(accel / "in_accel_scale", "0.0098066500\n");
  // Only z has an offset, and it is added before scaling: (0 + 1000) * 0.00980665 = 9.80665. Added
  // afterwards, it would give 1000.
  write(accel / "in_accel_z_offset", "1000\n");
  auto gyro = device(root, "iio:device1");
  write(gyro / "in_anglvel_x_raw", "10");
  write(gyro / "in_anglvel_y_raw", "20");
  write(gyro / "in_anglvel_z_raw", "30");
  // An axis's own scale goes before the shared one: x is 10 * 0.5 = 5, while y and z use 0.001 and
  // give 0.02 and 0.03.
  write(gyro / "in_anglvel_x_scale", "0.5");
  write(gyro / "in_anglvel_scale", "0.001");

  auto sample = IioMotionManager::readChannels(accel, "accel");
  ASSERT_TRUE(sample);
  EXPECT_NEAR(sample->x, 9.80665, 1e-9);
  EXPECT_NEAR(sample->y, -4.903325, 1e-9);
  EXPECT_NEAR(sample->z, 9.80665, 1e-9);
  sample = IioMotionManager::readChannels(gyro, "anglvel");
  ASSERT_TRUE(sample);
  EXPECT_EQ(*sample, (MotionSample{5, 0.02, 0.03}));

  // A comma locale does not change how the kernel's numbers read.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the string the pointer refers to.
  std::string saved = old ? old : "C";
  // Skipped where this locale isn't installed. The locale belongs to the whole process, so it is
  // put back for the tests that follow.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_TRUE(IioMotionManager::readChannels(gyro, "anglvel"));
    std::setlocale(LC_NUMERIC, saved.c_str());
  }

  // The two sensors lie in different device directories, and one manager has to find both.
  auto manager = IioMotionManager::probe(root.path());
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->isGyroAvailable());
  EXPECT_TRUE(manager->isAccelerometerAvailable());
}

TEST(IioMotion, IncompleteOrGarbledChannelsAreNoSensor) {
  const std::pair<const char*, const char*> broken[] = {
      {"in_accel_z_raw", nullptr},  // an axis missing
      {"in_accel_z_raw", "12abc"},  // not wholly a number
      {"in_accel_z_raw", ""},       // empty
      {"in_accel_scale", "0x10"},   // a scale that is no decimal number is taken as none
  };
  for (const auto& [file, text] : broken) {
    TempDir root;
    auto accel = device(root, "iio:device0");
    // Starts from a complete sensor without a scale; each case then damages or adds one file, so
    // the outcome depends on that file alone.
    for (const char* axis : {"x", "y", "z"}) write(accel / (std::string("in_accel_") + axis + "_raw"), "1");
    if (text)
      write(accel / file, text);
    else
      std::filesystem::remove(accel / file);
    // A raw value is required on each axis, while a scale is optional: an unreadable one leaves
    // the sensor usable.
    bool expectSensor = std::string(file) == "in_accel_scale";
    EXPECT_EQ(IioMotionManager::readChannels(accel, "accel").has_value(), expectSensor) << file;
    EXPECT_EQ(IioMotionManager::probe(root.path()) != nullptr, expectSensor) << file;
  }
  // Neither a tree without devices nor a root that doesn't exist may yield a manager.
  TempDir empty;
  EXPECT_FALSE(IioMotionManager::probe(empty.path()));
  EXPECT_FALSE(IioMotionManager::probe(empty.path() / "missing"));
}

TEST(IioMotion, TheManagerStreamsTheTreeOnTheClockInG) {
  test::TestContext tc;
  TempDir root;
  auto accel = device(root, "iio:device0");
  write(accel / "in_accel_x_raw", "0");
  write(accel / "in_accel_y_raw", "0");
  // There is no scale file, so the raw number counts as it stands. The stream divides by 9.80665,
  // which turns it into the -1 expected below.
  write(accel / "in_accel_z_raw", "-9.80665");
  auto manager = IioMotionManager::probe(root.path());
  ASSERT_TRUE(manager);
  EXPECT_FALSE(manager->isGyroAvailable());
  std::vector<MotionSample> got;
  std::string error;
  manager->setUpdateInterval(MotionSensor::Accelerometer, 0.1);
  manager->startUpdates(MotionSensor::Accelerometer,
                        [&](const std::optional<MotionSample>& s, const std::string& e) {
                          if (s) got.push_back(*s);
                          // Overwritten on each call, so after the stream ends it holds the text
                          // of the last one.
                          error = e;
                        });
  // Samples fall due at 0.1, 0.2 and 0.3 seconds; stopping between two of them keeps the count
  // clear of rounding.
  tc.loop().advance(0.35);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[0].z, -1, 1e-12);
  // The device went away: the stream ends with the error.
  std::filesystem::remove(accel / "in_accel_z_raw");
  // Time for about ten more readings: the count must stay at 3, and the sensor must be inactive
  // without a call to stop it.
  tc.loop().advance(1);
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(error, "the accelerometer cannot be read");
  EXPECT_FALSE(manager->isActive(MotionSensor::Accelerometer));
}

}  // namespace
}  // namespace qvb::dev
