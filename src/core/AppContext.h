#pragma once
// The root of the process: it owns the bundle, the sandbox, the run loop, the
// platform services and every process-wide object of the system. Production
// makes one at start; each test makes a fresh one, so no state leaks between
// tests.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Settings.h"
#include "device/Devices.h"
#include "foundation/Files.h"
#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Reachability.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "sdk/Clients.h"
#include "ui/UIContext.h"
#include "web/WebViewFactory.h"

namespace qvb {

class AppContext {
 public:
  struct Options {
    std::filesystem::path bundleDir;
    // What every app ships (bridge scripts, failure page); found after the
    // customer's bundle.
    std::filesystem::path resourcesDir = defaultResourcesDir();
    // The sandbox root; empty: a folder per bundle identifier under the
    // user's data folder.
    std::filesystem::path dataDir;
    Settings settings;
    // A device profile name; empty: the default phone.
    std::string deviceProfile;
    // Required: the main queue (a VirtualRunLoop in tests).
    std::shared_ptr<fnd::RunLoop> runLoop;
    unsigned backgroundThreads = 4;
  };

  explicit AppContext(Options options);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // The context the static accessors of the system reach. Aborts when none is
  // installed: that is a programming error, not a runtime condition.
  static AppContext& current();
  static AppContext* currentOrNull() { return current_.load(std::memory_order_acquire); }

  // Installs a context as current for its lifetime and restores the previous
  // one after.
  class Scope {
   public:
    explicit Scope(AppContext& ctx);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    AppContext* previous_;
    ui::UIContext::Scope ui_;
  };

  static std::filesystem::path defaultResourcesDir();
  static std::filesystem::path defaultDataDir(const std::string& bundleIdentifier);

  Settings& settings() { return settings_; }
  fnd::RunLoop& runLoop() { return *runLoop_; }
  fnd::GlobalQueue& globalQueue() { return *globalQueue_; }
  const fnd::Bundle& bundle() const { return *bundle_; }
  const fnd::Sandbox& sandbox() const { return *sandbox_; }
  fnd::NotificationCenter& notificationCenter() { return notifications_; }
  fnd::UserDefaults& userDefaults() { return *userDefaults_; }
  fnd::HttpClient& httpClient() { return *httpClient_; }
  // The probe of the configured host ("no network" for requests).
  fnd::Reachability& reachability() { return *reachability_; }
  // The internet connection as a whole.
  fnd::Reachability& internetReachability() { return *internetReachability_; }
  ui::UIContext& ui() { return *ui_; }
  // The outside services' clients; tests swap in recording fakes.
  sdk::Clients& clients() { return clients_; }
  // The phone's own frameworks (camera, ...); qvb-app's --fakes and tests
  // swap in fakes.
  dev::Devices& devices() { return devices_; }
  // Makes every web view of the system. Default: headless web views on this
  // context's run loop; the app hands in the engine's factory at start.
  void setWebViewFactory(std::shared_ptr<web::WebViewFactory> factory) {
    webViewFactory_ = std::move(factory);
  }
  web::WebViewFactory& webViewFactory();

  // A process-wide object of the system, made on first use with
  // T(AppContext&) or T(); thread-safe. Objects go in reverse order of making.
  template <class T>
  T& shared() {
    std::lock_guard lock(sharedMutex_);
    auto it = shared_.find(std::type_index(typeid(T)));
    if (it != shared_.end()) return *static_cast<T*>(it->second.get());
    std::shared_ptr<T> made;
    if constexpr (std::is_constructible_v<T, AppContext&>)
      made = std::make_shared<T>(*this);
    else
      made = std::make_shared<T>();
    shared_.emplace(std::type_index(typeid(T)), made);
    sharedOrder_.push_back(made);
    return *made;
  }

 private:
  static inline std::atomic<AppContext*> current_{nullptr};

  Settings settings_;
  std::shared_ptr<fnd::RunLoop> runLoop_;
  std::unique_ptr<fnd::Bundle> bundle_;
  std::unique_ptr<fnd::Sandbox> sandbox_;
  fnd::NotificationCenter notifications_;
  std::unique_ptr<ui::UIContext> ui_;
  sdk::Clients clients_;
  dev::Devices devices_ = dev::Devices::defaults();
  std::unique_ptr<fnd::UserDefaults> userDefaults_;
  std::unique_ptr<fnd::Reachability> reachability_;
  std::unique_ptr<fnd::Reachability> internetReachability_ = fnd::Reachability::forInternetConnection();
  std::unique_ptr<fnd::GlobalQueue> globalQueue_;
  std::unique_ptr<fnd::HttpClient> httpClient_;
  std::shared_ptr<web::WebViewFactory> webViewFactory_;

  std::recursive_mutex sharedMutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;
  std::vector<std::shared_ptr<void>> sharedOrder_;
};

}  // namespace qvb
