#pragma once
// The network the phone is on, named as pages are told it: "Wifi", "4G",
// "3G", "2G", "未连接" or "未知网络".

#include <string>

namespace qvb {

class NetWorkState {
 public:
  NetWorkState() = delete;
  // By the reachability of the configured host. May resolve a host name.
  static std::string getNetWorkState();
  // The mobile radio generation: "4G", "3G", "2G" or "未知网络".
  static std::string getWWANType();
};

}  // namespace qvb
