#pragma once
// The values that travel between a web view and its delegates: requests,
// responses, navigation actions, errors, script messages, cookies.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/Value.h"
#include "web/SecurityOrigin.h"

namespace qvb::web {

struct Request {
  Request() = default;
  Request(std::string url) : url(std::move(url)) {}  // NOLINT: a bare address is a GET request

  std::string url;
  std::string method = "GET";
  fnd::HttpHeaders headers;
  std::string body;
  // Marks the app's URL protocols put on a request (web/UrlProtocol.h); they
  // never reach the network or the page.
  std::map<std::string, std::string> properties;

  void setProperty(const std::string& key, std::string value) { properties[key] = std::move(value); }
  std::optional<std::string> propertyForKey(const std::string& key) const {
    auto it = properties.find(key);
    if (it == properties.end()) return std::nullopt;
    return it->second;
  }
  void removeProperty(const std::string& key) { properties.erase(key); }
};

struct Response {
  std::string url;
  int statusCode = 0;
  std::string mimeType;
  // Every field as received, repeated ones (Set-Cookie) kept apart.
  fnd::HttpHeaders headers;
};

enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationAction {
  Request request;
  NavigationType navigationType = NavigationType::Other;
  // nullopt: the navigation wants a new window (target "_blank", window.open).
  // The engine cannot tell a frame's navigation from the main frame's here
  // (see engine/EngineWebViewFactory.h).
  std::optional<FrameInfo> targetFrame;
  // The frame that started it, as far as the engine tells.
  FrameInfo sourceFrame;
  bool isUserGesture = false;
};

enum class NavigationActionPolicy { Cancel, Allow };

struct NavigationResponse {
  Response response;
  bool isForMainFrame = true;
  bool canShowMimeType = true;
};

enum class NavigationResponsePolicy { Cancel, Allow };

// Error domains and the codes the system speaks, whatever the engine. The
// engine maps its own errors to these in one place (engine/EngineErrors.cpp).
namespace errors {
inline constexpr std::string_view kUrlDomain = "NSURLErrorDomain";
inline constexpr std::string_view kWebKitDomain = "WebKitErrorDomain";
inline constexpr std::string_view kWebViewDomain = "WKErrorDomain";

// kUrlDomain
inline constexpr long long kUnknown = -1;
inline constexpr long long kCancelled = -999;
inline constexpr long long kBadUrl = -1000;
inline constexpr long long kTimedOut = -1001;
inline constexpr long long kUnsupportedUrl = -1002;
inline constexpr long long kCannotFindHost = -1003;
inline constexpr long long kCannotConnectToHost = -1004;
inline constexpr long long kNetworkConnectionLost = -1005;
inline constexpr long long kTooManyRedirects = -1007;
inline constexpr long long kNotConnectedToInternet = -1009;
inline constexpr long long kBadServerResponse = -1011;
inline constexpr long long kFileDoesNotExist = -1100;
inline constexpr long long kSecureConnectionFailed = -1200;
inline constexpr long long kServerCertificateUntrusted = -1202;

// kWebKitDomain
inline constexpr long long kCannotShowMimeType = 100;
inline constexpr long long kCannotShowUrl = 101;
inline constexpr long long kFrameLoadInterrupted = 102;
inline constexpr long long kCannotUseRestrictedPort = 103;

// kWebViewDomain (script evaluation)
inline constexpr long long kWebViewInvalidated = 3;
inline constexpr long long kJavaScriptExceptionOccurred = 4;
inline constexpr long long kJavaScriptResultTypeIsUnsupported = 5;
// The frame named for an evaluation is gone or shows another document.
inline constexpr long long kJavaScriptInvalidFrameTarget = 13;
}  // namespace errors

struct Error {
  std::string domain;
  long long code = 0;
  std::string message;
  std::string failingUrl;

  // The domain the system expects for a code: 100 to 103 are the web
  // engine's, the rest are URL loading codes.
  static Error withCode(long long code, std::string message = {}, std::string failingUrl = {});
};

// What a script evaluation gave: a JSON-compatible value (undefined and
// functions read as null) or an error.
struct ScriptResult {
  fnd::Value value;
  std::optional<Error> error;

  bool ok() const { return !error.has_value(); }
};

class WebView;

// A message a page posted with
// `window.webkit.messageHandlers.<name>.postMessage(body)`.
struct ScriptMessage {
  std::string name;
  // The posted value converted to JSON (undefined reads as null).
  fnd::Value body;
  // The frame whose window posted it, as the engine knows it; a page cannot
  // choose these facts.
  FrameInfo frameInfo;
  // The web view it came from; valid for the duration of the delivery.
  WebView* webView = nullptr;
};

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  // Seconds since 1970; nullopt for a session cookie.
  std::optional<double> expiresDate;
  bool secure = false;
  bool httpOnly = false;

  bool isSessionOnly() const { return !expiresDate.has_value(); }
  // Same name, domain and path: the one replaces the other.
  bool sameSlot(const Cookie& other) const {
    return name == other.name && domain == other.domain && path == other.path;
  }
};

// One entry of a web view's history. Items compare by identity: an item
// from an earlier backForwardList() names the same entry while it is in the
// list.
struct BackForwardListItem {
  std::string url;
  std::string title;
  // Which entry; null for an item made by hand, which names none.
  std::shared_ptr<const void> identity;

  bool sameItem(const BackForwardListItem& other) const { return identity && identity == other.identity; }
};

struct BackForwardList {
  // Oldest first: the last is the item goBack() goes to.
  std::vector<BackForwardListItem> backList;
  // Nullopt before the first commit.
  std::optional<BackForwardListItem> currentItem;
  // Nearest first: the first is the item goForward() goes to.
  std::vector<BackForwardListItem> forwardList;
};

// Kinds of data a website leaves behind, as bit flags.
enum WebsiteDataType : std::uint32_t {
  kCookies = 1u << 0,
  kDiskCache = 1u << 1,
  kMemoryCache = 1u << 2,
  kLocalStorage = 1u << 3,
  kSessionStorage = 1u << 4,
  kIndexedDBDatabases = 1u << 5,
  kWebSQLDatabases = 1u << 6,
  kOfflineWebApplicationCache = 1u << 7,
  kServiceWorkerRegistrations = 1u << 8,
  kFetchCache = 1u << 9,
  kAllWebsiteDataTypes = (1u << 10) - 1,
};
using WebsiteDataTypes = std::uint32_t;

}  // namespace qvb::web
