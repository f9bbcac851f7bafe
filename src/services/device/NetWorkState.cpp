/*
 * Turns the reachability status and the radio technology into display text. Wi-Fi and no
 * connection are named at once; a mobile link goes on to getWWANType, where generationOf sorts the
 * technology.
 */
#include "services/device/NetWorkState.h"

#include <optional>
#include <string_view>

#include "core/AppContext.h"
#include "device/NetworkInfo.h"

namespace qvb {

namespace {

std::string generationOf(const std::optional<std::string>& radio) {
  if (!radio) return "未知网络";
  std::string_view r = *radio;
  // r is a string_view, so this compares text; two plain pointers would compare addresses.
  if (r == dev::radio::kLTE) return "4G";
  for (const char* g3 :
       {dev::radio::kHSDPA, dev::radio::kWCDMA, dev::radio::kHSUPA, dev::radio::kCDMAEVDORev0,
        dev::radio::kCDMAEVDORevA, dev::radio::kCDMAEVDORevB, dev::radio::kEHRPD})
    if (r == g3) return "3G";
  for (const char* g2 : {dev::radio::kEdge, dev::radio::kGPRS, dev::radio::kCDMA1x})
    if (r == g2) return "2G";
  // A technology outside the lists above counts as unknown.
  return "未知网络";
}

}  // namespace

std::string NetWorkState::getNetWorkState() {
  using S = fnd::Reachability::Status;
  switch (AppContext::current().reachability().currentStatus()) {
    case S::NotReachable:
      return "未连接";
    case S::ReachableViaWiFi:
      return "Wifi";
    case S::ReachableViaWWAN:
      return getWWANType();
  }
  return "未知网络";
}

std::string NetWorkState::getWWANType() {
  return generationOf(AppContext::current().devices().networkInfo->radioAccessTechnology());
}

}  // namespace qvb
