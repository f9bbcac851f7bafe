// Device facts: the model table as data, and the facts of one profile.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "device/NetworkInfo.h"
#include "services/device/DeviceInfo.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

TEST(DeviceInfoTest, TheModelTableHoldsEveryIdentifierOnceAndEndsWithUnknown) {
  auto models = DeviceInfo::models();
  ASSERT_EQ(models.size(), 79u);
  std::set<std::string> machines, names;
  // Stops before the last row, whose machine is null and could not become a std::string. Writing i
  // + 1 also keeps an empty table from wrapping around.
  for (std::size_t i = 0; i + 1 < models.size(); ++i) {
    EXPECT_TRUE(machines.insert(models[i].machine).second) << models[i].machine;
    names.insert(models[i].name);
    // The lookup returns a row's index, so a machine must map to its own place in the table.
    EXPECT_EQ(DeviceInfo::transformMachineToIdevice(models[i].machine), i);
  }
  EXPECT_EQ(machines.size(), 78u);
  EXPECT_EQ(names.size(), 75u);  // some identifiers share a model
  EXPECT_EQ(models.back().machine, nullptr);
  EXPECT_STREQ(models.back().name, "Unknown");
  // An identifier that is not in the table gives the index of the last row, 78, which is always
  // valid for models().
  EXPECT_EQ(DeviceInfo::transformMachineToIdevice("iPhone99,9"), models.size() - 1);
  EXPECT_EQ(DeviceInfo::transformMachineToIdevice(""), models.size() - 1);
}

TEST(DeviceInfoTest, TellingRowsCarryTheirNameProcessorBatteryAndVoltage) {
  struct Row {
    const char* machine;
    const char* name;
    const char* cpu;
    long mAh;
    double volts;
  };
  // A null processor and zero figures mean that the table holds no value there. "Pixel7,1" is in
  // no row and so shows the closing row, whose processor is the text "Unknown" and not null. The
  // iPad2 and AppleTV3 pairs are identifiers that share a name.
  const Row rows[] = {
      {"iPhone1,1", "iPhone 1G", "ARM 1176JZ", 1400, 3.7},
      {"iPhone7,2", "iPhone 6", "Apple A8", 1810, 3.82},
      {"iPhone9,1", "国行/日版/港行 iPhone 7", "Apple A10", 1960, 3.8},
      {"iPhone10,3", "国行/日版 iPhone X", "Apple A11", 2716, 3.81},
      {"iPhone11,6", "iPhone XS Max", "Apple A12", 3174, 3.8},
      {"iPad6,11", "iPad 5(WiFi)", nullptr, 8820, 3.73},
      {"iPad7,1", "iPad Pro 12.9 inch(2nd generation)(WiFi)", "Apple A10X", 0, 0},
      {"AppleTV5,3", "appleTV4", nullptr, 0, 0},
      {"x86_64", "x86_64Simulator", nullptr, 0, 0},
      {"iPad2,3", "iPad 2 (GSM)", "Apple A5", 0, 0},
      {"iPad2,4", "iPad 2 (GSM)", "Apple A5", 0, 0},
      {"AppleTV3,1", "appleTV3", nullptr, 0, 0},
      {"AppleTV3,2", "appleTV3", nullptr, 0, 0},
      {"Pixel7,1", "Unknown", "Unknown", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.machine);
    const auto& m = DeviceInfo::models()[DeviceInfo::transformMachineToIdevice(r.machine)];
    EXPECT_STREQ(m.name, r.name);
    // A null expectation demands a null pointer, so an empty string in the table would fail.
    if (r.cpu)
      EXPECT_STREQ(m.cpu, r.cpu);
    else
      EXPECT_EQ(m.cpu, nullptr);
    EXPECT_EQ(m.capacity, r.mAh);
    EXPECT_DOUBLE_EQ(m.voltage, r.volts);
  }
}

TEST(DeviceInfoTest, TheCarrierNumberFollowsItsName) {
  TestContext tc;
  auto info = std::make_shared<dev::FakeNetworkInfo>();
  // The test keeps its own pointer to the fake, so it can change the carrier after the context has
  // been given it.
  tc.ctx().devices().networkInfo = info;
  auto& device = DeviceInfo::shareManager();
  // No carrier and an unlisted one both give "0", but the unlisted name itself is still reported:
  // "Vodafone" goes with "0".
  const std::pair<std::optional<std::string>, const char*> rows[] = {
      {std::nullopt, "0"}, {"中国移动", "1"}, {"中国联通", "2"}, {"中国电信", "3"}, {"Vodafone", "0"}};
  for (const auto& [name, num] : rows) {
    // The same device object is asked for every row, so name and number must follow the fake's
    // present value and not a remembered one.
    info->setCarrierName(name);
    EXPECT_EQ(device.getOperator(), name);
    EXPECT_EQ(device.getOperatorNum(), num);
  }
}

}  // namespace
}  // namespace qvb::test
