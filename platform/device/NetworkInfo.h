#pragma once
// What the phone tells apps of its cellular network: the subscriber's
// carrier and the radio access technology now in use. The Wi-Fi network's
// name is dev::WiFi. Any thread.

#include <mutex>
#include <optional>
#include <string>

namespace qvb::dev {

// The radio access technologies as the phone names them.
namespace radio {
inline constexpr const char* kGPRS = "GPRS";
inline constexpr const char* kEdge = "Edge";
inline constexpr const char* kWCDMA = "WCDMA";
inline constexpr const char* kHSDPA = "HSDPA";
inline constexpr const char* kHSUPA = "HSUPA";
inline constexpr const char* kCDMA1x = "CDMA1x";
inline constexpr const char* kCDMAEVDORev0 = "CDMAEVDORev0";
inline constexpr const char* kCDMAEVDORevA = "CDMAEVDORevA";
inline constexpr const char* kCDMAEVDORevB = "CDMAEVDORevB";
inline constexpr const char* kEHRPD = "eHRPD";
inline constexpr const char* kLTE = "LTE";
inline constexpr const char* kNR = "NR";
}  // namespace radio

class NetworkInfo {
 public:
  virtual ~NetworkInfo() = default;
  // The carrier's name; nullopt without a SIM.
  virtual std::optional<std::string> carrierName() const = 0;
  // One of radio::k...; nullopt when no cellular radio is attached.
  virtual std::optional<std::string> radioAccessTechnology() const = 0;
};

// A phone without a SIM.
class NoSimNetworkInfo final : public NetworkInfo {
 public:
  std::optional<std::string> carrierName() const override { return std::nullopt; }
  std::optional<std::string> radioAccessTechnology() const override { return std::nullopt; }
};

// Answers what it is told; starts as NoSimNetworkInfo does.
class FakeNetworkInfo final : public NetworkInfo {
 public:
  std::optional<std::string> carrierName() const override {
    std::lock_guard lock(mutex_);
    return carrier_;
  }
  std::optional<std::string> radioAccessTechnology() const override {
    std::lock_guard lock(mutex_);
    return radio_;
  }
  void setCarrierName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    carrier_ = std::move(name);
  }
  void setRadioAccessTechnology(std::optional<std::string> radio) {
    std::lock_guard lock(mutex_);
    radio_ = std::move(radio);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> carrier_;
  std::optional<std::string> radio_;
};

}  // namespace qvb::dev
