#pragma once
// Internal to the engine: the GTK/WebKit side of pools and web views.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "foundation/RunLoop.h"
#include "web/UrlLoading.h"
#include "web/WebView.h"
#include "web/engine/EngineMessages.h"

namespace qvb::web::engine {

class EngineWebsiteDataStore final : public WebsiteDataStore {
 public:
  EngineWebsiteDataStore(fnd::RunLoop& loop, WebKitWebsiteDataManager* manager)
      : loop_(loop), manager_(manager) {}
  void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
  void setCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void deleteCookie(const Cookie& cookie, std::function<void()> completion = {}) override;
  void removeData(WebsiteDataTypes types, double since, std::function<void()> completion = {}) override;
  // Runs the main context until the cookie operations in flight have
  // answered, two seconds at most.
  void settle();

 private:
  fnd::RunLoop& loop_;
  WebKitWebsiteDataManager* manager_;
  std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

// Serves a web context's private schemes from the factory's URL loading:
// the requests its web processes moved there (see extension/
// RequestRouting.h), answered by a URL protocol or the URL cache. One that
// nobody takes after all (a class declined it, or the routes changed
// meanwhile) is fetched from its own address, with the pool's cookies for
// it: the engine follows no redirect out of a private scheme. Keeps every
// web process's routes current.
class ResourceServer {
 public:
  ResourceServer(fnd::RunLoop& loop, WebKitWebContext* context, std::shared_ptr<UrlLoading> loading);
  ~ResourceServer();
  ResourceServer(const ResourceServer&) = delete;
  ResourceServer& operator=(const ResourceServer&) = delete;

  class Load;

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static void initializeWebExtensions(WebKitWebContext* context, gpointer self);
  void registerPrivateScheme(const std::string& scheme);
  void routesChanged();
  void pushRoutes();
  GVariant* routesVariant() const;
  void fetch(WebKitURISchemeRequest* request, Request asked);
  void send(WebKitURISchemeRequest* request, const Request& asked);

  fnd::RunLoop& loop_;
  WebKitWebContext* context_;
  std::shared_ptr<UrlLoading> loading_;
  int listener_ = 0;
  bool pushPending_ = false;
  std::vector<std::string> privateSchemes_;
  std::vector<std::shared_ptr<Load>> loads_;
  // For requests nobody takes; made when the first comes.
  std::unique_ptr<fnd::GlobalQueue> queue_;
  std::unique_ptr<fnd::HttpClient> http_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A web context with its website data manager. With folders, the engine
// keeps cookies, storage and caches there; the app clears them by removing
// the folders (the page controller's home reload does), so the pool notices
// a removal before the next navigation and clears what the engine still
// holds in memory first.
class EngineProcessPool final : public ProcessPool {
 public:
  // `cookieFile` empty: the cookies are kept in the data folder.
  EngineProcessPool(fnd::RunLoop& loop, const std::filesystem::path& dataDir,
                    const std::filesystem::path& cacheDir, const std::filesystem::path& cookieFile,
                    const std::filesystem::path& extensionDir, std::shared_ptr<UrlLoading> loading);
  ~EngineProcessPool() override;
  WebsiteDataStore& websiteDataStore() override { return *store_; }
  WebKitWebContext* context() const { return context_; }

  // Runs `then`, at once or once the engine has let go of the data of
  // folders removed since the last time: their live data is cleared and the
  // folders are made again, so pages loaded after a removal start empty.
  void whenDataCurrent(std::function<void()> then);
  // A folder was removed and its data not cleared yet.
  bool dataRemoved() const { return removedData() != 0; }
  // Counts the clears after removals: a web process started before the last
  // one may still hold data of its pages from before.
  unsigned dataGeneration() const { return dataGeneration_; }

 private:
  // The kinds of data whose folder has gone; 0 when both are in place.
  unsigned removedData() const;
  void makeFolders();
  void noteLayout();
  void restoreLayout();

  std::filesystem::path cookieFile() const;

  std::filesystem::path dataDir_, cacheDir_, cookieFile_;
  WebKitWebsiteDataManager* manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::unique_ptr<EngineWebsiteDataStore> store_;
  std::unique_ptr<ResourceServer> resources_;
  bool clearing_ = false;
  unsigned dataGeneration_ = 0;
  std::vector<std::function<void()>> waiting_;
  // Folders (no bytes) and salt files (their bytes) of the engine's layout.
  std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> layout_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::shared_ptr<WebView> makeEngineWebView(const Configuration& configuration, fnd::RunLoop& loop,
                                           std::shared_ptr<EngineProcessPool> pool, int width, int height,
                                           double scrollGesturePause);

}  // namespace qvb::web::engine
