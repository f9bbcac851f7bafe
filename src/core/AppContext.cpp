#include "core/AppContext.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "core/PictureQueue.h"
#include "ui/ImageLoader.h"
#include "ui/PhotoLibrary.h"
#include "web/HeadlessWebView.h"

namespace qvb {

AppContext::AppContext(Options options)
    : settings_(std::move(options.settings)), runLoop_(std::move(options.runLoop)) {
  if (!runLoop_) {
    std::fputs("AppContext needs a run loop\n", stderr);
    std::abort();
  }
  bundle_ = std::make_unique<fnd::Bundle>(options.bundleDir, options.resourcesDir);
  std::string id = bundle_->bundleIdentifier();
  auto dataDir = options.dataDir.empty() ? defaultDataDir(id) : options.dataDir;
  sandbox_ = std::make_unique<fnd::Sandbox>(dataDir);
  userDefaults_ = std::make_unique<fnd::UserDefaults>(sandbox_->preferences() /
                                                      ((id.empty() ? std::string("qvb") : id) + ".plist"));
  reachability_ = std::make_unique<fnd::Reachability>(settings_.reachabilityHost);
  reachability_->setKernelRoots(settings_.sysfsRoot, settings_.procRoot);
  internetReachability_->setKernelRoots(settings_.sysfsRoot, settings_.procRoot);
  // The machine's own motion sensors, where the kernel has some.
  if (auto motion = dev::IioMotionManager::probe(settings_.sysfsRoot))
    devices_.motionManager = std::move(motion);
  globalQueue_ = std::make_unique<fnd::GlobalQueue>(options.backgroundThreads);
  fnd::GlobalQueue& pictures = PictureQueue::of(*this);
  ui::UIContext::Options uiOptions;
  if (!options.deviceProfile.empty()) {
    auto profile = ui::DeviceProfile::named(options.deviceProfile);
    if (!profile) throw std::invalid_argument("unknown device profile: " + options.deviceProfile);
    uiOptions.profile = *profile;
  }
  uiOptions.notifications = &notifications_;
  uiOptions.bundle = bundle_.get();
  ui_ = std::make_unique<ui::UIContext>(*runLoop_, uiOptions);
  clients_ =
      sdk::Clients::standIns([loop = runLoop_](std::function<void()> task) { loop->post(std::move(task)); });
  httpClient_ = std::make_unique<fnd::HttpClient>(*runLoop_, *globalQueue_);
  httpClient_->setTrustedCaFile(settings_.trustedCa);
  ui_->setPhotoLibrary(std::make_shared<ui::PhotoLibrary>(sandbox_->photoLibrary(), *runLoop_, pictures));
  ui_->setImageLoader(std::make_shared<ui::ImageLoader>(*runLoop_, pictures, *httpClient_,
                                                        sandbox_->caches() / "ImageCache"));
}

AppContext::~AppContext() {
  // Objects going away may still reach their context: keep this one current
  // until the end.
  AppContext* previous = current_.exchange(this);
  std::optional<ui::UIContext::Scope> uiScope;
  uiScope.emplace(*ui_);
  // Background work ends first: its tasks may reach the system's objects, the
  // HTTP client and the loop (transfers give up once the queue is stopping).
  globalQueue_.reset();
  // Then the system's objects, newest first, while the platform still stands.
  // Each leaves the table as it goes, so its destructor still finds the
  // older ones.
  while (!sharedOrder_.empty()) {
    std::shared_ptr<void> newest = std::move(sharedOrder_.back());
    sharedOrder_.pop_back();
    std::erase_if(shared_, [&](const auto& entry) { return entry.second == newest; });
    newest.reset();
  }
  shared_.clear();
  ui_->setImageLoader(nullptr);  // it sends through the client
  httpClient_.reset();
  uiScope.reset();
  current_.store(previous == this ? nullptr : previous);
}

web::WebViewFactory& AppContext::webViewFactory() {
  if (!webViewFactory_) webViewFactory_ = std::make_shared<web::HeadlessWebViewFactory>(*runLoop_);
  return *webViewFactory_;
}

AppContext& AppContext::current() {
  AppContext* ctx = current_.load();
  if (!ctx) {
    std::fputs("no AppContext is installed\n", stderr);
    std::abort();
  }
  return *ctx;
}

AppContext::Scope::Scope(AppContext& ctx) : previous_(current_.exchange(&ctx)), ui_(ctx.ui()) {}
AppContext::Scope::~Scope() { current_.store(previous_); }

std::filesystem::path AppContext::defaultResourcesDir() {
  return std::filesystem::path(QVB_SOURCE_DIR) / "resources";
}

std::filesystem::path AppContext::defaultDataDir(const std::string& bundleIdentifier) {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::filesystem::path(home) / ".local" / "share";
  else
    base = std::filesystem::temp_directory_path();
  std::string id = fnd::isPlainFileName(bundleIdentifier) ? bundleIdentifier : std::string("qvb");
  return base / "qvb" / id;
}

}  // namespace qvb
