#pragma once
// Stand-in for the platform's reachability tests. Two kinds: of a host name,
// which counts as reachable when the name resolves (no packet is sent to
// it), and of the internet connection as a whole, which counts as reachable
// while a network interface other than loopback is up and has an address.
// Either can be forced, to play aeroplane mode or a cellular network.
//
// Started as a notifier, a test posts kNetworkReachabilityChangedNotification
// on the main thread whenever GLib's network monitor sees the network change
// or the forced status changes.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace qvb::fnd {

struct ReachabilityNotifier;
struct ReachabilityLookups;

class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  // Posted with notificationObject() as its object and {"status": one of
  // "NotReachable", "ReachableViaWiFi", "ReachableViaWWAN"} as user info.
  static constexpr const char* kNetworkReachabilityChangedNotification =
      "kNetworkReachabilityChangedNotification";

  // The test of a host name.
  explicit Reachability(std::string host);
  // Stops the notifier.
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;
  // The test of the internet connection, no host named.
  static std::unique_ptr<Reachability> forInternetConnection();

  // Empty for the internet connection.
  const std::string& host() const { return host_; }
  bool isInternetConnection() const { return internet_; }

  // The forced status when one is set; otherwise, when the test passes,
  // ReachableViaWWAN while the default route leaves through a mobile
  // broadband (wwan) interface and ReachableViaWiFi for any other route (as
  // the phone counts every non-cellular one); NotReachable when it fails. Resolving a host may block: call it
  // off the main thread. Any thread.
  Status currentStatus() const;
  bool isReachable() const { return currentStatus() != Status::NotReachable; }

  using Answer = std::function<void(Status status)>;
  // currentStatus() without holding the caller's thread: answered on `loop`,
  // never before this returns, and never after the test is gone. A forced
  // status is answered without a test; otherwise the test runs on a thread
  // of its own, one at a time, and every question asked while one runs
  // shares its answer, in the order asked. `loop` must outlive the test.
  // Main thread.
  void currentStatus(RunLoop& loop, Answer answer);

  // Where the kernel's trees are read for the route rule ("/sys", "/proc"
  // by default); tests use fixture trees. Set before use.
  void setKernelRoots(std::string sysfsRoot, std::string procRoot);
  // The status of a passing test by the route rule.
  Status reachableStatus() const;

  // Nullopt goes back to the real test. Any thread.
  void setForcedStatus(std::optional<Status> status);
  std::optional<Status> forcedStatus() const;

  // Starts posting changes to `center`, on `mainLoop`; both must outlive the
  // notifier. Watches GLib's network monitor on GLib's default main context,
  // which the app's run loop runs. False when it already runs. Main thread.
  bool startNotifier(RunLoop& mainLoop, NotificationCenter& center);
  // No notification is posted after it returns. Main thread.
  void stopNotifier();
  bool notifierRunning() const;

  // What the notification carries as its object: this test's identity
  // ({"reachability": a number unique in the process, "host": host()}).
  const Value& notificationObject() const { return object_; }
  // Whether `note` was posted by this test.
  bool posted(const Notification& note) const { return note.object == object_; }
  // The status a notification carries; nullopt when it carries none.
  static std::optional<Status> statusOf(const Notification& note);
  static const char* statusName(Status status);

 private:
  Reachability();
  friend struct ReachabilityNotifier;
  // GLib's monitor saw the network change. Main thread.
  void networkChanged();

  std::string host_;
  bool internet_ = false;
  Value object_;
  mutable std::mutex mutex_;
  std::optional<Status> forced_;
  std::string sysfsRoot_ = "/sys";
  std::string procRoot_ = "/proc";
  std::shared_ptr<ReachabilityNotifier> notifier_;
  // Shared with the thread of a test in progress, which may outlive this.
  std::shared_ptr<ReachabilityLookups> lookups_;
};

}  // namespace qvb::fnd
