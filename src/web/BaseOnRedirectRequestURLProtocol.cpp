/*
 * Maps http and https GET requests onto bundle files and answers them from disk.
 * canInitWithRequest and canonicalRequestForRequest both go through replacementFileFor, which
 * reads the list, turns the address into a key and takes the first matching pattern; the canonical
 * request then carries the result as a file address. startLoading decodes the path from that
 * address, reads the file on the global queue and reports on the run loop. A shared Task flag lets
 * a stopped or destroyed instance drop a late result.
 */
#include "web/BaseOnRedirectRequestURLProtocol.h"

#include <atomic>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "web/LocalResourceList.h"

namespace qvb {

namespace fs = std::filesystem;

namespace {

bool isHttp(const std::string& url) {
  std::string scheme = fnd::asciiLowercase(fnd::Url::schemeOf(url));
  return scheme == "http" || scheme == "https";
}

// The types a site's files are served with; anything else as bytes.
std::string mimeTypeOf(const fs::path& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},  {".htm", "text/html"},         {".js", "text/javascript"},
      {".css", "text/css"},    {".json", "application/json"}, {".png", "image/png"},
      {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"}, {".svg", "image/svg+xml"},     {".ico", "image/x-icon"},
      {".woff", "font/woff"},  {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
      {".txt", "text/plain"},  {".xml", "text/xml"},          {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
  };
  // Only the last extension counts, in lower case: "Photo.JPG" gives ".jpg" and image/jpeg, while
  // "a.tar.gz" gives ".gz" and is served as bytes.
  std::string ext = fnd::asciiLowercase(path.extension().string());
  for (const auto& [suffix, type] : kTypes)
    if (ext == suffix) return type;
  return "application/octet-stream";
}

std::string fileUrl(const fs::path& path) {
  return "file://" + fnd::percentEncode(path.string(), fnd::UrlCharacterSet::alphanumericsAnd("-_.~/"));
}

}  // namespace

// What the global queue's read and the main thread share: the instance may
// be stopped and gone before the read comes back.
struct BaseOnRedirectRequestURLProtocol::Task {
  std::atomic<bool> cancelled{false};
};

BaseOnRedirectRequestURLProtocol::BaseOnRedirectRequestURLProtocol(
    web::Request request, std::weak_ptr<web::UrlProtocolClient> client)
    : web::UrlProtocol(std::move(request), std::move(client)) {}

BaseOnRedirectRequestURLProtocol::~BaseOnRedirectRequestURLProtocol() {
  // The posted block holds a plain `this`, so the flag has to be set before the instance goes. The
  // block's own reference keeps the Task readable afterwards. task_ is null when loading never
  // started.
  if (task_) task_->cancelled = true;
}

void BaseOnRedirectRequestURLProtocol::registerClass(web::WebViewFactory& factory) {
  factory.urlProtocols().registerClass<BaseOnRedirectRequestURLProtocol>(kName);
}

std::optional<HVKWebView::ReplaceList> BaseOnRedirectRequestURLProtocol::readFile() {
  if (!configOn("isReadResource")) return std::nullopt;
  return LocalResourceList::read();
}

std::optional<fnd::Value> BaseOnRedirectRequestURLProtocol::jsonStringToKeyValues(const std::string& text) {
  return LocalResourceList::parse(text);
}

int BaseOnRedirectRequestURLProtocol::isContainsWithURL(const std::string& key,
                                                        const std::vector<std::string>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (web::likeMatches(keys[i], key)) return static_cast<int>(i);
  return -1;
}

std::optional<fs::path> BaseOnRedirectRequestURLProtocol::replacementFileFor(const std::string& url) {
  auto lists = readFile();
  if (!lists) return std::nullopt;
  auto key = LocalResourceList::addressKey(url);
  if (!key) return std::nullopt;
  int index = isContainsWithURL(*key, lists->first);
  if (index < 0) return std::nullopt;
  // Keys and values are parallel lists, so the key's index picks its value. When that value has no
  // file the answer is nullopt; later matching patterns are not tried.
  return LocalResourceList::replacementFile(lists->second[static_cast<std::size_t>(index)]);
}

bool BaseOnRedirectRequestURLProtocol::canInitWithRequest(const web::Request& request) {
  fnd::log("local resources: asked for " + fnd::addressForLog(request.url));
  if (!isHttp(request.url) || request.propertyForKey(kName)) return false;
  // A form's body and the site's cookies stay with the engine.
  if (request.method != "GET") return false;
  return replacementFileFor(request.url).has_value();
}

web::Request BaseOnRedirectRequestURLProtocol::canonicalRequestForRequest(const web::Request& request) {
  web::Request copy = request;
  // The list is looked up afresh here, not remembered from canInitWithRequest. If the file has
  // gone in between, the address stays http and startLoading, finding no file scheme, reports a
  // failed load.
  if (auto file = replacementFileFor(request.url)) copy.url = fileUrl(*file);
  return copy;
}

std::vector<web::ResourceRoute> BaseOnRedirectRequestURLProtocol::routes() {
  std::vector<web::ResourceRoute> routes;
  auto lists = readFile();
  if (!lists) return routes;
  for (std::size_t i = 0; i < lists->first.size(); ++i) {
    if (!LocalResourceList::replacementFile(lists->second[i])) continue;
    for (const char* scheme : {"http", "https"}) routes.push_back({scheme, lists->first[i]});
  }
  return routes;
}

void BaseOnRedirectRequestURLProtocol::startLoading() {
  web::Request marked = request();
  marked.setProperty(kName, "YES");
  task_ = std::make_shared<Task>();
  // Taken here because a worker thread has no current context; the read block needs it to post
  // back to the run loop.
  AppContext& ctx = AppContext::current();
  // Only a file this protocol chose is ever read: the canonical request.
  std::optional<fs::path> file;
  if (auto url = fnd::Url::parse(marked.url); url && url->scheme() == "file")
    if (auto path = fnd::percentDecode(url->path())) file = fs::path(*path);
  ctx.globalQueue().async([this, task = task_, file, url = marked.url, &ctx] {
    std::optional<std::string> body = file ? fnd::readFile(*file) : std::nullopt;
    ctx.runLoop().post([this, task, file, url, body = std::move(body)] {
      // Must stay ahead of every use of `this`, which may already be destroyed when the flag is
      // set.
      if (task->cancelled) return;
      auto client = this->client();
      if (!client) return;
      // A file that reads as empty still has a body and loads with status 200; only nullopt fails.
      // A body also implies that `file` is set, which the dereference for the MIME type below
      // relies on.
      if (!body) {
        // An unreadable file is a failed load, never an empty page.
        client->didFailWithError(*this, web::Error::withCode(-1100, "The file could not be read.", url));
        return;
      }
      web::Response response;
      response.url = url;
      response.statusCode = 200;
      response.mimeType = mimeTypeOf(*file);
      client->didReceiveResponse(*this, response, web::UrlCacheStoragePolicy::Allowed);
      client->didLoadData(*this, *body);
      client->didFinishLoading(*this);
    });
  });
}

void BaseOnRedirectRequestURLProtocol::stopLoading() {
  if (task_) task_->cancelled = true;
}

}  // namespace qvb
