#pragma once
// The Wi-Fi network the phone has joined, as the system tells apps: its
// name, or nothing when none is joined or the system does not say.

#include <mutex>
#include <optional>
#include <string>

namespace qvb::dev {

struct WiFiInfo {
  // The network's name ("SSID" of the phone's information dictionary).
  std::string ssid;
  bool operator==(const WiFiInfo&) const = default;
};

class WiFi {
 public:
  virtual ~WiFi() = default;
  // Nullopt: no network joined, or no information given. Any thread.
  virtual std::optional<WiFiInfo> currentNetwork() const = 0;
};

// The system gives an app no Wi-Fi information.
class NoWiFiInfo final : public WiFi {
 public:
  std::optional<WiFiInfo> currentNetwork() const override { return std::nullopt; }
};

// Answers what it is told; starts as NoWiFiInfo does. Any thread.
class FakeWiFi final : public WiFi {
 public:
  std::optional<WiFiInfo> currentNetwork() const override {
    std::lock_guard lock(mutex_);
    return network_;
  }
  void setCurrentNetwork(std::optional<WiFiInfo> network) {
    std::lock_guard lock(mutex_);
    network_ = std::move(network);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<WiFiInfo> network_;
};

}  // namespace qvb::dev
