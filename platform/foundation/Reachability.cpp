/*
 * Tests whether a host name resolves or a network interface is connected, and reports changes
 * through a NotificationCenter. A forced status takes precedence over the real test; a passing
 * test gets its kind from the default route. The asynchronous question runs the test on a detached
 * thread, while the notifier tests again on GLib's signal, and both deliver through the run loop.
 * What those callbacks share with the test lives in two structs that may outlast it, each with a
 * flag that the test sets when it stops or goes away.
 */
#include "foundation/Reachability.h"

#include <gio/gio.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/NetworkInterfaces.h"

namespace qvb::fnd {

namespace {

bool hostResolves(const std::string& host) {
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type keeps getaddrinfo from listing each address once per type; the family stays
  // open, so a name with only IPv6 addresses counts too.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return rc == 0;
}

// An interface that could carry traffic off the machine.
bool someInterfaceIsConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (const ifaddrs* i = list; i && !connected; i = i->ifa_next) {
    // getifaddrs gives one entry per address, and the address may be null. An interface that is up
    // but has just a link-layer entry does not count.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    connected = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return connected;
}

// Each test's identity in its notifications.
std::atomic<long long> nextIdentity{1};

// The number keeps two tests of the same host apart, since posted() compares the whole object.
Value identity(const std::string& host) { return Value{{"reachability", nextIdentity++}, {"host", host}}; }

}  // namespace

// What the GLib signal and the posted tasks hold: never the test itself,
// which may go first.
struct ReachabilityNotifier {
  RunLoop* loop = nullptr;
  NotificationCenter* center = nullptr;
  // Shared: the notifier's own destructor then cannot throw.
  std::shared_ptr<const Value> object;
  std::string host;
  bool internet = false;
  // The test itself, for the route rule; read only while not stopped.
  const Reachability* owner = nullptr;
  std::atomic<bool> stopped{false};
  GNetworkMonitor* monitor = nullptr;
  gulong handler = 0;

  void post(Reachability::Status status) {
    // Held weakly and checked when the task runs: a status queued before stopNotifier() is
    // dropped, not delivered late.
    std::weak_ptr<ReachabilityNotifier> weak = self;
    loop->post([weak, status] {
      auto n = weak.lock();
      if (!n || n->stopped) return;
      n->center->post(Reachability::kNetworkReachabilityChangedNotification, *n->object,
                      Value{{"status", Reachability::statusName(status)}});
    });
  }

  // The network changed: the real test again. A host is resolved without
  // blocking the main thread.
  void retest() {
    if (internet) {
      post(someInterfaceIsConnected() ? owner->reachableStatus() : Reachability::Status::NotReachable);
      return;
    }
    if (host.empty()) {
      post(Reachability::Status::NotReachable);
      return;
    }
    GResolver* resolver = g_resolver_get_default();
    // The heap-allocated weak_ptr travels through GLib's untyped data pointer, and resolved()
    // deletes it. The resolver can be released at once because the pending lookup holds its own
    // reference.
    g_resolver_lookup_by_name_async(resolver, host.c_str(), nullptr, &ReachabilityNotifier::resolved,
                                    new std::weak_ptr<ReachabilityNotifier>(self));
    g_object_unref(resolver);
  }

  static void resolved(GObject* source, GAsyncResult* result, gpointer data) {
    // Owns the pointer from the start, so it is freed even when the notifier has gone meanwhile.
    std::unique_ptr<std::weak_ptr<ReachabilityNotifier>> weak(
        static_cast<std::weak_ptr<ReachabilityNotifier>*>(data));
    GError* error = nullptr;
    GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, &error);
    bool found = addresses != nullptr;
    g_resolver_free_addresses(addresses);
    if (error) g_error_free(error);
    if (auto n = weak->lock(); n && !n->stopped)
      n->post(found ? n->owner->reachableStatus() : Reachability::Status::NotReachable);
  }

  static void changed(GNetworkMonitor*, gboolean, gpointer owner) {
    // The signal carries the test, not the notifier, so that networkChanged() can check the forced
    // status first. This relies on stopNotifier() disconnecting the handler before the test goes.
    static_cast<Reachability*>(owner)->networkChanged();
  }

  // Weak, or the notifier would keep itself alive. Must be set before post() or retest() is
  // called.
  std::weak_ptr<ReachabilityNotifier> self;
};

// The questions of currentStatus(loop, answer) waiting for the test in
// progress.
struct ReachabilityLookups {
  // Guards the three fields below, which the asking thread, the test's thread and the loop share.
  std::mutex mutex;
  // Set when the test goes away: nothing is answered after that.
  bool abandoned = false;
  bool running = false;
  std::vector<Reachability::Answer> waiting;
};

namespace {

// Whether the test that shares `weak` is still there.
bool present(const std::weak_ptr<ReachabilityLookups>& weak) {
  // The lock is released before the caller runs an answer, so an answer may ask again without
  // deadlock.
  auto lookups = weak.lock();
  if (!lookups) return false;
  std::lock_guard lock(lookups->mutex);
  return !lookups->abandoned;
}

}  // namespace

Reachability::Reachability()
    : internet_(true), object_(identity("")), lookups_(std::make_shared<ReachabilityLookups>()) {}

Reachability::Reachability(std::string host)
    : host_(std::move(host)), object_(identity(host_)), lookups_(std::make_shared<ReachabilityLookups>()) {}

Reachability::~Reachability() {
  stopNotifier();
  // A test thread may still be running; it takes this same lock, finds the flag set and posts
  // nothing.
  std::lock_guard lock(lookups_->mutex);
  lookups_->abandoned = true;
  lookups_->waiting.clear();
}

std::unique_ptr<Reachability> Reachability::forInternetConnection() {
  return std::unique_ptr<Reachability>(new Reachability());
}

Reachability::Status Reachability::currentStatus() const {
  if (auto forced = forcedStatus()) return *forced;
  bool reachable = internet_ ? someInterfaceIsConnected() : hostResolves(host_);
  return reachable ? reachableStatus() : Status::NotReachable;
}

void Reachability::currentStatus(RunLoop& loop, Answer answer) {
  std::weak_ptr<ReachabilityLookups> weak = lookups_;
  if (auto forced = forcedStatus()) {
    // Posted even though the status is known, so that the answer is never called from inside this
    // function.
    loop.post([weak, status = *forced, answer = std::move(answer)] {
      if (present(weak)) answer(status);
    });
    return;
  }
  std::lock_guard lock(lookups_->mutex);
  lookups_->waiting.push_back(std::move(answer));
  // With three questions during one slow lookup, the first starts the thread and the other two
  // just queue; all three get its result.
  if (lookups_->running) return;
  lookups_->running = true;
  // The thread holds copies only: it posts while the test is there, and
  // the loop outlives the test.
  std::thread([lookups = lookups_, internet = internet_, host = host_, &loop, this] {
    const bool reachable = internet ? someInterfaceIsConnected() : hostResolves(host);
    std::lock_guard lock(lookups->mutex);
    lookups->running = false;
    if (lookups->abandoned) return;
    // Posting under the lock keeps the destructor from finishing between the check of abandoned
    // and the post, so the loop is still there. Emptying the list under the lock that clears
    // running means a later question starts a new test instead of joining a list already handed
    // over.
    loop.post(
        [weak = std::weak_ptr(lookups), this, reachable, answers = std::exchange(lookups->waiting, {})] {
          if (!present(weak)) return;
          // A status forced while the test ran stands.
          const Status status = forcedStatus().value_or(reachable ? reachableStatus() : Status::NotReachable);
          for (const auto& answer : answers) answer(status);
        });
  }).detach();
}

void Reachability::setKernelRoots(std::string sysfsRoot, std::string procRoot) {
  std::lock_guard lock(mutex_);
  sysfsRoot_ = std::move(sysfsRoot);
  procRoot_ = std::move(procRoot);
}

Reachability::Status Reachability::reachableStatus() const {
  std::string sysfs, proc;
  {
    // Copies the roots so that the kernel files are read without holding the mutex.
    std::lock_guard lock(mutex_);
    sysfs = sysfsRoot_;
    proc = procRoot_;
  }
  auto route = defaultRouteInterface(proc);
  // With no default route, or one through an interface of another kind, a passing test still
  // counts as Wi-Fi.
  if (route && interfaceKind(sysfs, *route) == InterfaceKind::Wwan) return Status::ReachableViaWWAN;
  return Status::ReachableViaWiFi;
}

void Reachability::setForcedStatus(std::optional<Status> status) {
  std::shared_ptr<ReachabilityNotifier> notifier;
  {
    std::lock_guard lock(mutex_);
    // Setting the same status again posts nothing.
    if (forced_ == status) return;
    forced_ = status;
    notifier = notifier_;
  }
  // Used after the lock is released: retest() can reach reachableStatus(), which takes the same
  // mutex.
  if (!notifier) return;
  if (status)
    notifier->post(*status);
  else
    notifier->retest();
}

std::optional<Reachability::Status> Reachability::forcedStatus() const {
  std::lock_guard lock(mutex_);
  return forced_;
}

bool Reachability::startNotifier(RunLoop& mainLoop, NotificationCenter& center) {
  std::lock_guard lock(mutex_);
  if (notifier_) return false;
  auto n = std::make_shared<ReachabilityNotifier>();
  n->self = n;
  n->loop = &mainLoop;
  n->center = &center;
  n->object = std::make_shared<const Value>(object_);
  n->host = host_;
  n->internet = internet_;
  n->owner = this;
  // GLib keeps ownership of the default monitor, so a reference is taken here to match the unref
  // in stopNotifier().
  n->monitor = G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()));
  n->handler =
      g_signal_connect(n->monitor, "network-changed", G_CALLBACK(&ReachabilityNotifier::changed), this);
  notifier_ = std::move(n);
  return true;
}

void Reachability::stopNotifier() {
  std::shared_ptr<ReachabilityNotifier> n;
  {
    std::lock_guard lock(mutex_);
    // Moving the pointer out makes a second call, such as the destructor's after an explicit stop,
    // do nothing, and lets startNotifier() run again.
    n = std::move(notifier_);
  }
  if (!n) return;
  n->stopped = true;
  g_signal_handler_disconnect(n->monitor, n->handler);
  g_object_unref(n->monitor);
}

void Reachability::networkChanged() {
  std::shared_ptr<ReachabilityNotifier> n;
  {
    std::lock_guard lock(mutex_);
    if (forced_) return;  // a forced status stands whatever the network does
    n = notifier_;
  }
  if (n) n->retest();
}

bool Reachability::notifierRunning() const {
  std::lock_guard lock(mutex_);
  return notifier_ != nullptr;
}

std::optional<Reachability::Status> Reachability::statusOf(const Notification& note) {
  if (!note.userInfo.is_object()) return std::nullopt;
  auto it = note.userInfo.find("status");
  if (it == note.userInfo.end() || !it->is_string()) return std::nullopt;
  // Compares with statusName(), so both directions share one set of texts; an unknown text gives
  // nullopt.
  for (Status s : {Status::NotReachable, Status::ReachableViaWiFi, Status::ReachableViaWWAN})
    if (it->get_ref<const std::string&>() == statusName(s)) return s;
  return std::nullopt;
}

const char* Reachability::statusName(Status status) {
  switch (status) {
    case Status::NotReachable:
      return "NotReachable";
    case Status::ReachableViaWiFi:
      return "ReachableViaWiFi";
    case Status::ReachableViaWWAN:
      return "ReachableViaWWAN";
  }
  return "NotReachable";
}

}  // namespace qvb::fnd
