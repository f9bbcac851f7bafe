// Process pools, their data stores and the factory on WebKitGTK.

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "foundation/Files.h"
#include "foundation/Log.h"
#include "web/engine/EngineInternal.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::web::engine {

namespace {

// Copies the strings out, so the caller can free the SoupCookie right afterwards. The expiry
// belongs to the cookie and is not unreferenced here; a session cookie has none, and expiresDate
// then stays unset.
Cookie fromSoup(SoupCookie* c) {
  Cookie out;
  out.name = soup_cookie_get_name(c);
  out.value = soup_cookie_get_value(c);
  out.domain = soup_cookie_get_domain(c);
  out.path = soup_cookie_get_path(c);
  if (GDateTime* expires = soup_cookie_get_expires(c))
    out.expiresDate = static_cast<double>(g_date_time_to_unix(expires));
  out.secure = soup_cookie_get_secure(c);
  out.httpOnly = soup_cookie_get_http_only(c);
  return out;
}

// The caller owns the result and frees it with soup_cookie_free. The age of -1 makes a session
// cookie, which it remains unless an expiry is set below. An empty path becomes "/".
SoupCookie* toSoup(const Cookie& c) {
  SoupCookie* out = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(),
                                    c.path.empty() ? "/" : c.path.c_str(), -1);
  if (c.expiresDate) {
    // Soup keeps whole seconds, so a fraction is dropped downwards: 1700000000.9 becomes
    // 1700000000, and the cookie never outlives the date asked for.
    GDateTime* expires = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(*c.expiresDate)));
    soup_cookie_set_expires(out, expires);
    g_date_time_unref(expires);
  }
  soup_cookie_set_secure(out, c.secure);
  soup_cookie_set_http_only(out, c.httpOnly);
  return out;
}

// Translates bit by bit, because the two sets of flags are separate enums. A bit without a line
// here is dropped, so a new kind of data needs its own line to be cleared at all. The sum is built
// as an unsigned and cast back, since or-ing enum values yields an integer.
WebKitWebsiteDataTypes engineTypes(WebsiteDataTypes types) {
  unsigned out = 0;
  if (types & kCookies) out |= WEBKIT_WEBSITE_DATA_COOKIES;
  if (types & kDiskCache) out |= WEBKIT_WEBSITE_DATA_DISK_CACHE;
  if (types & kMemoryCache) out |= WEBKIT_WEBSITE_DATA_MEMORY_CACHE;
  if (types & kLocalStorage) out |= WEBKIT_WEBSITE_DATA_LOCAL_STORAGE;
  if (types & kSessionStorage) out |= WEBKIT_WEBSITE_DATA_SESSION_STORAGE;
  if (types & kIndexedDBDatabases) out |= WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES;
  if (types & kWebSQLDatabases) out |= WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES;
  if (types & kOfflineWebApplicationCache) out |= WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE;
  if (types & kServiceWorkerRegistrations) out |= WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS;
  if (types & kFetchCache) out |= WEBKIT_WEBSITE_DATA_DOM_CACHE;
  return static_cast<WebKitWebsiteDataTypes>(out);
}

// Counts a cookie operation as in flight for as long as it lives.
struct InFlight {
  explicit InFlight(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
  // Moving empties the source's pointer, so only the object that ends up with the count lowers it;
  // the check in the destructor relies on this.
  InFlight(InFlight&& other) noexcept = default;
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
  InFlight& operator=(InFlight&&) = delete;
  ~InFlight() {
    if (count_) --*count_;
  }

 private:
  // Shared with the data store, so a reply that comes after the store has gone still has a count
  // to lower.
  std::shared_ptr<int> count_;
};

// A completion carried through a GAsyncReadyCallback.
template <class F>
struct Pending {
  F completion;
  // The finish calls need the manager again, and the callbacks take it from here.
  WebKitCookieManager* manager;
  // Goes with the Pending at the end of the callback, after the completion has run, so settle also
  // waits for the completions.
  InFlight inFlight;
};

}  // namespace

// ---------------------------------------------------------------- data store

void EngineWebsiteDataStore::getAllCookies(std::function<void(std::vector<Cookie>)> completion) {
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(manager_);
  auto* pending = new Pending<std::function<void(std::vector<Cookie>)>>{std::move(completion), manager,
                                                                        InFlight(inFlight_)};
  webkit_cookie_manager_get_all_cookies(
      manager, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        // Takes the heap object back from the C callback, so it is freed however the callback
        // ends.
        std::unique_ptr<Pending<std::function<void(std::vector<Cookie>)>>> p(
            static_cast<Pending<std::function<void(std::vector<Cookie>)>>*>(data));
        GError* error = nullptr;
        GList* list = webkit_cookie_manager_get_all_cookies_finish(p->manager, res, &error);
        std::vector<Cookie> cookies;
        // On failure the list is null and the completion still runs, with no cookies; the caller
        // cannot tell this from an empty store except by the log.
        if (error) {
          fnd::log(std::string("web: reading the cookies failed: ") + error->message);
          g_error_free(error);
        }
        for (GList* l = list; l; l = l->next) {
          cookies.push_back(fromSoup(static_cast<SoupCookie*>(l->data)));
          // The finish call hands over both the list and its cookies, so each cookie is freed here
          // and the list's own nodes after the loop.
          soup_cookie_free(static_cast<SoupCookie*>(l->data));
        }
        g_list_free(list);
        if (p->completion) p->completion(std::move(cookies));
      },
      pending);
}

void EngineWebsiteDataStore::settle() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (*inFlight_ > 0 && std::chrono::steady_clock::now() < deadline) {
    // The iteration does not block, so the deadline is checked even when no reply comes; the sleep
    // of one millisecond keeps an idle wait from spinning. Anything else waiting in the default
    // main context is dispatched here too, not only cookie replies.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

void EngineWebsiteDataStore::setCookie(const Cookie& cookie, std::function<void()> completion) {
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(manager_);
  if (cookie.name.empty() || cookie.domain.empty()) {
    fnd::log("web: a cookie needs a name and a domain; not set");
    // Posted to the run loop instead of called from here, as the other path also answers later.
    // The completion runs for a refused cookie too, with nothing to say it was refused.
    if (completion) loop_.post(std::move(completion));
    return;
  }
  SoupCookie* soup = toSoup(cookie);
  auto* pending = new Pending<std::function<void()>>{std::move(completion), manager, InFlight(inFlight_)};
  webkit_cookie_manager_add_cookie(
      manager, soup, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Pending<std::function<void()>>> p(static_cast<Pending<std::function<void()>>*>(data));
        GError* error = nullptr;
        if (!webkit_cookie_manager_add_cookie_finish(p->manager, res, &error) && error) {
          fnd::log(std::string("web: setting a cookie failed: ") + error->message);
          g_error_free(error);
        }
        // Runs after a failure as well: it means the engine has answered, not that the cookie is
        // set.
        if (p->completion) p->completion();
      },
      pending);
  // The add call leaves ownership with the caller, so the cookie is freed here without waiting for
  // the reply.
  soup_cookie_free(soup);
}

// Sends the engine a whole cookie built from the given one, so an empty path stands for "/" here
// as it does in setCookie. The completion also runs when the deletion fails, which is only logged.
void EngineWebsiteDataStore::deleteCookie(const Cookie& cookie, std::function<void()> completion) {
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(manager_);
  SoupCookie* soup = toSoup(cookie);
  auto* pending = new Pending<std::function<void()>>{std::move(completion), manager, InFlight(inFlight_)};
  webkit_cookie_manager_delete_cookie(
      manager, soup, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Pending<std::function<void()>>> p(static_cast<Pending<std::function<void()>>*>(data));
        GError* error = nullptr;
        if (!webkit_cookie_manager_delete_cookie_finish(p->manager, res, &error) && error) {
          fnd::log(std::string("web: deleting a cookie failed: ") + error->message);
          g_error_free(error);
        }
        if (p->completion) p->completion();
      },
      pending);
  soup_cookie_free(soup);
}

// `since` is in seconds since 1970; zero or less clears data of any age.
void EngineWebsiteDataStore::removeData(WebsiteDataTypes types, double since,
                                        std::function<void()> completion) {
  // The engine clears what changed within a span back from now; 0 is all.
  GTimeSpan span = 0;
  if (since > 0) {
    double now = static_cast<double>(g_get_real_time()) / 1e6;
    // A span counts microseconds: with now at 1000.5 and since at 1000, it is 500000. A `since`
    // that is not in the past gives 1, the shortest span, because 0 would clear everything.
    span = now > since ? static_cast<GTimeSpan>((now - since) * 1e6) : 1;
  }
  struct Clear {
    std::function<void()> completion;
    WebKitWebsiteDataManager* manager;
  };
  auto* pending = new Clear{std::move(completion), manager_};
  webkit_website_data_manager_clear(
      manager_, engineTypes(types), span, nullptr,
      [](GObject*, GAsyncResult* res, gpointer data) {
        std::unique_ptr<Clear> p(static_cast<Clear*>(data));
        GError* error = nullptr;
        if (!webkit_website_data_manager_clear_finish(p->manager, res, &error) && error) {
          fnd::log(std::string("web: removing website data failed: ") + error->message);
          g_error_free(error);
        }
        if (p->completion) p->completion();
      },
      pending);
}

// ---------------------------------------------------------------- pool

namespace {

// Made in each data folder by the pool and by nothing else: the engine may
// make a removed folder again on its own, but never this file in it.
constexpr const char* kFolderMark = ".qvb-website-data";

// What the engine keeps under its cache folder; everything else is under
// the data folder.
constexpr unsigned kCacheFolderData = WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                      WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE;

}  // namespace

// An empty data folder makes the pool ephemeral, and the cookie file is then ignored. Otherwise an
// empty cache folder falls back to "Caches" in the data folder: "/d" and "" give "/d/Caches". The
// manager must exist before the context, which is built on it, and before makeFolders, which sets
// its cookie storage.
EngineProcessPool::EngineProcessPool(fnd::RunLoop& loop, const std::filesystem::path& dataDir,
                                     const std::filesystem::path& cacheDir,
                                     const std::filesystem::path& cookieFile,
                                     const std::filesystem::path& extensionDir,
                                     std::shared_ptr<UrlLoading> loading)
    : dataDir_(dataDir),
      cacheDir_(dataDir.empty() || !cacheDir.empty() ? cacheDir : dataDir / "Caches"),
      cookieFile_(dataDir.empty() ? std::filesystem::path() : cookieFile) {
  if (dataDir_.empty()) {
    manager_ = webkit_website_data_manager_new_ephemeral();
  } else {
    manager_ = webkit_website_data_manager_new("base-data-directory", dataDir_.c_str(),
                                               "base-cache-directory", cacheDir_.c_str(), nullptr);
  }
  context_ = webkit_web_context_new_with_website_data_manager(manager_);
  webkit_web_context_set_web_extensions_directory(context_, extensionDir.c_str());
  makeFolders();
  store_ = std::make_unique<EngineWebsiteDataStore>(loop, manager_);
  resources_ = std::make_unique<ResourceServer>(loop, context_, std::move(loading));
}

// Settling comes first, while the manager is still alive. The resource server holds a plain
// pointer to the context, so it goes before the context is released.
EngineProcessPool::~EngineProcessPool() {
  // The engine crashes when a cookie reply arrives after its managers went.
  store_->settle();
  *alive_ = false;
  resources_.reset();
  g_object_unref(context_);
  g_object_unref(manager_);
}

// Runs at construction and again after each clear that follows a removal. An ephemeral pool has no
// folders and returns at once.
void EngineProcessPool::makeFolders() {
  if (dataDir_.empty()) return;
  std::error_code ec;
  // A mark already there stays: no write, and no wait for the disk, at each
  // start.
  for (const auto& dir : {dataDir_, cacheDir_})
    if (!std::filesystem::exists(dir / kFolderMark, ec))
      if (auto written = fnd::writeFileAtomic(dir / kFolderMark, ""); !written)
        fnd::log("web: cannot mark the website data folder: " + written.error);
  // The cookie file may lie outside both folders, so its parent is made separately.
  std::filesystem::create_directories(cookieFile().parent_path(), ec);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager_),
                                               cookieFile().c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

std::filesystem::path EngineProcessPool::cookieFile() const {
  return cookieFile_.empty() ? dataDir_ / "cookies.sqlite" : cookieFile_;
}

// The engine makes the folders it writes into once, when it starts, and
// keeps the salts it names its files with in memory; after a removal it would
// write into nothing, or under names the next start cannot find. So the
// folders near the top and the salt files are noted while they are there,
// and put back after a removal.
void EngineProcessPool::noteLayout() {
  // Starts over each time, so the layout is the one seen at the latest navigation that found both
  // folders in place. A cache folder inside the data folder can be noted twice; putting an entry
  // back twice changes nothing.
  layout_.clear();
  for (const auto& root : {dataDir_, cacheDir_}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Depth counts from 0 for entries directly in the root. For a/b/c under it, c is at depth 2:
      // it is noted, but its contents are not visited.
      if (it.depth() >= 2) it.disable_recursion_pending();
      if (it->is_directory(ec))
        layout_.push_back({it->path(), std::nullopt});
      else if (it->path().filename() == "salt")
        if (auto bytes = fnd::readFile(it->path())) layout_.push_back({it->path(), std::move(*bytes)});
    }
  }
}

void EngineProcessPool::restoreLayout() {
  std::error_code ec;
  // The walk noted each folder before its contents, so a salt file's folder is made again before
  // the file is written.
  for (const auto& [path, bytes] : layout_) {
    if (!bytes) {
      std::filesystem::create_directories(path, ec);
      continue;
    }
    if (auto written = fnd::writeFileAtomic(path, *bytes); !written)
      fnd::log("web: cannot put back " + path.string() + ": " + written.error);
  }
  // Cookies kept apart from the data folder were not removed with it.
  if (!cookieFile_.empty()) return;
  // The cookie database opens afresh (the engine ignores the same file asked
  // again, so another kind comes in between): the old file is gone.
  std::filesystem::path cookies = cookieFile();
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(manager_);
  // makeFolders has just asked for this same file as SQLite, so without this step the next request
  // would count as a repeat.
  webkit_cookie_manager_set_persistent_storage(manager, cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
  webkit_cookie_manager_set_persistent_storage(manager, cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

// Judges by the mark file, not by the folder. The data folder is checked first, and its loss
// counts as the loss of the caches too, even if the cache folder still stands. With only the cache
// folder gone, cookies and storage are kept.
unsigned EngineProcessPool::removedData() const {
  if (dataDir_.empty()) return 0;
  std::error_code ec;
  // Cookies kept apart from the data folder stay when it goes.
  if (!std::filesystem::exists(dataDir_ / kFolderMark, ec))
    return cookieFile_.empty() ? WEBKIT_WEBSITE_DATA_ALL
                               : WEBKIT_WEBSITE_DATA_ALL & ~WEBKIT_WEBSITE_DATA_COOKIES;
  if (!std::filesystem::exists(cacheDir_ / kFolderMark, ec)) return kCacheFolderData;
  return 0;
}

// Takes one of three ways: with both folders in place `then` runs at once; after a removal a clear
// starts and `then` waits for it; during a clear `then` just joins the queue. The queue runs in
// the order of arrival.
void EngineProcessPool::whenDataCurrent(std::function<void()> then) {
  if (!clearing_) {
    unsigned removed = removedData();
    if (!removed) {
      // The navigation is answered first: the walk of the folders need not
      // delay it. A removal the answer itself made is not noted.
      then();
      if (!dataDir_.empty() && !removedData()) noteLayout();
      return;
    }
    fnd::log("web: website data folders were removed; clearing what the engine still holds");
    // Set before the clear starts, so later calls queue up instead of starting a second one.
    clearing_ = true;
    struct Clear {
      EngineProcessPool* pool;
      std::weak_ptr<bool> alive;
    };
    webkit_website_data_manager_clear(
        manager_, static_cast<WebKitWebsiteDataTypes>(removed), 0, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          std::unique_ptr<Clear> clear(static_cast<Clear*>(data));
          GError* error = nullptr;
          if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), res, &error) &&
              error) {
            fnd::log(std::string("web: clearing website data failed: ") + error->message);
            g_error_free(error);
          }
          // The pool's destructor does not wait for this clear. Once the pool has gone its alive_
          // has too, and the raw pool pointer must not be used.
          if (clear->alive.expired()) return;
          EngineProcessPool* pool = clear->pool;
          // Also reached when the clear failed. The marks come back first, so a waiting call that
          // asks again finds the folders in place and does not start another clear.
          pool->makeFolders();
          pool->restoreLayout();
          // Raised before the waiting calls run, so they already see the new count and can tell
          // older web processes apart.
          ++pool->dataGeneration_;
          pool->clearing_ = false;
          // Taken out of the pool before the loop: a callback may call whenDataCurrent again and
          // add to waiting_, which would upset a loop over that same vector.
          auto waiting = std::move(pool->waiting_);
          pool->waiting_.clear();
          for (auto& w : waiting) w();
        },
        new Clear{this, alive_});
  }
  // Reached by the call that started the clear as well as by those that came during it.
  waiting_.push_back(std::move(then));
}

// ---------------------------------------------------------------- factory

struct EngineWebViewFactory::Impl {
  fnd::RunLoop& loop;
  Options options;
  std::shared_ptr<EngineProcessPool> defaultPool;
  // Starts at 0 in each factory, so the first pool of a later run with the same options gets the
  // folder of this run's first pool.
  int poolsMade = 0;
};

bool EngineWebViewFactory::displayAvailable() {
  // GTK is initialised at the first call and the answer is kept for the life of the process; a
  // display that appears later is not noticed.
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

// Checks the display first, since the constructor makes the default pool and with it the engine's
// objects. On failure it returns null, and the reason goes to the log and, if given, to `error`.
std::unique_ptr<EngineWebViewFactory> EngineWebViewFactory::create(fnd::RunLoop& loop, Options options,
                                                                   std::string* error) {
  auto fail = [&](std::string why) {
    fnd::log("web: the engine cannot start: " + why);
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!displayAvailable()) return fail("no display (run under xvfb-run)");
  if (options.extensionDirectory.empty()) {
    // The option wins, then the environment variable, then the path built in. A variable set to an
    // empty string counts as not set.
    const char* env = std::getenv("QVB_WEB_EXTENSION_DIR");
    options.extensionDirectory = env && *env ? env : QVB_WEB_EXTENSION_DIR;
  }
  // Without the extension no page could post a message at all; refuse rather
  // than run a bridge that silently never hears anything.
  if (!std::filesystem::exists(options.extensionDirectory / "libqvb_web_extension.so"))
    return fail("web-process extension missing in " + options.extensionDirectory.string());
  auto impl = std::unique_ptr<Impl>(new Impl{loop, options, nullptr, 0});
  return std::unique_ptr<EngineWebViewFactory>(new EngineWebViewFactory(std::move(impl)));
}

// The default pool uses the folders of the options as they are, without a "pool-N" part. The base
// class is already built here, so its URL loading can be shared with the pool.
EngineWebViewFactory::EngineWebViewFactory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  const Options& o = impl_->options;
  impl_->defaultPool = std::make_shared<EngineProcessPool>(
      impl_->loop, o.dataDirectory, o.cacheDirectory, o.cookieFile, o.extensionDirectory, sharedUrlLoading());
}
EngineWebViewFactory::~EngineWebViewFactory() = default;

std::shared_ptr<ProcessPool> EngineWebViewFactory::defaultProcessPool() { return impl_->defaultPool; }

std::shared_ptr<ProcessPool> EngineWebViewFactory::makeProcessPool() {
  int n = ++impl_->poolsMade;
  // An empty folder stays empty, so pools of a factory without a data folder are ephemeral too.
  // With data in "/d" and cookies in "/c/k.sqlite", the first pool gets "/d/pool-1" and
  // "/c/pool-1/k.sqlite". Its data lies inside the default pool's folder, so removing "/d" takes
  // both.
  auto sub = [n](const std::filesystem::path& dir) {
    return dir.empty() ? dir : dir / ("pool-" + std::to_string(n));
  };
  const Options& o = impl_->options;
  return std::make_shared<EngineProcessPool>(
      impl_->loop, sub(o.dataDirectory), sub(o.cacheDirectory),
      o.cookieFile.empty() ? o.cookieFile : sub(o.cookieFile.parent_path()) / o.cookieFile.filename(),
      o.extensionDirectory, sharedUrlLoading());
}

std::shared_ptr<WebView> EngineWebViewFactory::makeWebView(const Configuration& configuration) {
  // The cast gives null both for no pool and for a pool of another class; only the second is
  // logged, and both end up with the default pool.
  auto pool = std::dynamic_pointer_cast<EngineProcessPool>(configuration.processPool);
  if (configuration.processPool && !pool)
    fnd::log("web: a process pool of another kind; using the default one");
  if (!pool) pool = impl_->defaultPool;
  auto view = makeEngineWebView(configuration, impl_->loop, pool, impl_->options.width, impl_->options.height,
                                impl_->options.scrollGesturePause);
  // The view gets the shared hook object, not its present content, so a hook set on the factory
  // later also reaches views already made.
  view->setLoadHook(sharedLoadHook());
  return view;
}

}  // namespace qvb::web::engine
