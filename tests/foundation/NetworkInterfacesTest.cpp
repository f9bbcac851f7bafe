// The route rule on fixture trees: which interface is Wi-Fi, which carries
// the default route, and what reachability makes of it.

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/NetworkInterfaces.h"
#include "foundation/Reachability.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

// A sysfs tree with these interfaces and a procfs route table whose default
// route leaves through `defaultVia` (none: no default route).
struct KernelTrees {
  // The two paths below are initialised from this directory, so it must stay declared before them.
  TempDir dir;
  fs::path sysfs = dir / "sys";
  fs::path proc = dir / "proc";

  // An empty `devtype` leaves the DEVTYPE line out of uevent, which is how eth0 looks here. wlp2s0
  // lacks the line too and shows only its `wireless` folder, while wlan1 shows only its DEVTYPE,
  // so each mark of Wi-Fi is tested alone.
  void interface(const std::string& name, const std::string& devtype, bool wirelessFolder = false) {
    fs::path d = sysfs / "class" / "net" / name;
    fs::create_directories(d);
    std::ofstream(d / "uevent") << "INTERFACE=" << name << "\n"
                                << (devtype.empty() ? "" : "DEVTYPE=" + devtype + "\n");
    if (wirelessFolder) fs::create_directories(d / "wireless");
  }
  void routes(const std::string& defaultVia) {
    fs::create_directories(proc / "net");
    std::ofstream out(proc / "net" / "route");
    out << "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // This route has a non-zero destination and mask, so it is no default route. It comes first,
    // so a reader that took the first row would wrongly answer eth0.
    out << "eth0\t0010A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    if (!defaultVia.empty())
      out << defaultVia << "\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  }
};

TEST(NetworkInterfacesTest, KindsAndTheDefaultRouteComeFromTheTrees) {
  KernelTrees k;
  k.interface("eth0", "");
  k.interface("wlp2s0", "", true);
  k.interface("wwan0", "wwan");
  k.interface("wlan1", "wlan");
  k.routes("wwan0");
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "eth0"), fnd::InterfaceKind::Other);
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "wlp2s0"), fnd::InterfaceKind::WiFi);
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "wlan1"), fnd::InterfaceKind::WiFi);
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "wwan0"), fnd::InterfaceKind::Wwan);
  // A name that climbs out of class/net and one without a folder both fall back to Other instead
  // of failing.
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "../../etc"), fnd::InterfaceKind::Other);
  EXPECT_EQ(fnd::interfaceKind(k.sysfs, "missing"), fnd::InterfaceKind::Other);
  // wlp2s0 and wlan1 both count as Wi-Fi. Directory listings have no fixed order, so the answer
  // must not depend on which one is met first.
  EXPECT_EQ(fnd::wifiInterfaceName(k.sysfs), "wlan1");
  EXPECT_EQ(fnd::defaultRouteInterface(k.proc), "wwan0");
  EXPECT_EQ(fnd::defaultRouteInterface(k.dir / "nowhere"), std::nullopt);
  EXPECT_EQ(fnd::wifiInterfaceName(k.dir / "nowhere"), std::nullopt);
}

TEST(NetworkInterfacesTest, ReachabilityCountsOnlyAWwanDefaultRouteAsCellular) {
  struct Row {
    const char* via;
    fnd::Reachability::Status status;
  };
  const Row rows[] = {{"wwan0", fnd::Reachability::Status::ReachableViaWWAN},
                      {"eth0", fnd::Reachability::Status::ReachableViaWiFi},
                      {"wlp2s0", fnd::Reachability::Status::ReachableViaWiFi},
                      {"", fnd::Reachability::Status::ReachableViaWiFi}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.via);
    KernelTrees k;
    // The interfaces are the same for each row, so only the default route can change the result.
    k.interface("eth0", "");
    k.interface("wlp2s0", "", true);
    k.interface("wwan0", "wwan");
    k.routes(row.via);
    fnd::Reachability probe("127.0.0.1");
    // The roots are set before the status is asked for, so the fixture's route table decides and
    // not the machine's own.
    probe.setKernelRoots(k.sysfs.string(), k.proc.string());
    EXPECT_EQ(probe.currentStatus(), row.status);
  }
}

}  // namespace
}  // namespace qvb::test
