#pragma once
// Internal to the engine: the GTK/WebKit side of pools and web views.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "web/WebView.h"

namespace qvb::web::engine {

// The isolated world of the bridge's install script, and the user message the
// web-process extension sends; both names are shared with extension/.
inline constexpr const char* kBridgeWorldName = "qvb-bridge";
inline constexpr const char* kScriptMessageName = "qvb.script-message";
// A script for one frame's document: (frame id, generation, script); the
// answer: (status, result JSON or error text), status 0 evaluated,
// 1 exception, 2 no such frame document.
inline constexpr const char* kEvaluateInFrameName = "qvb.evaluate-in-frame";

class EngineWebsiteDataStore final : public WebsiteDataStore {
 public:
  EngineWebsiteDataStore(fnd::RunLoop& loop, WebKitWebsiteDataManager* manager)
      : loop_(loop), manager_(manager) {}
  void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
  void setCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void deleteCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void removeData(WebsiteDataTypes types, double since, std::function<void()> completion = {}) override;

 private:
  fnd::RunLoop& loop_;
  WebKitWebsiteDataManager* manager_;
};

class EngineProcessPool final : public ProcessPool {
 public:
  EngineProcessPool(fnd::RunLoop& loop, const std::filesystem::path& dataDir,
                    const std::filesystem::path& cacheDir, const std::filesystem::path& extensionDir);
  ~EngineProcessPool() override;
  WebsiteDataStore& websiteDataStore() override { return *store_; }
  WebKitWebContext* context() const { return context_; }

 private:
  WebKitWebsiteDataManager* manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<EngineWebsiteDataStore> store_;
};

std::shared_ptr<WebView> makeEngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                                           std::shared_ptr<EngineProcessPool> pool, int width, int height);

}  // namespace qvb::web::engine
