#pragma once
// The HTTP client on libcurl. Every transfer of a client runs on one libcurl
// multi handle, driven by one I/O thread of the client's own that waits in
// curl_multi_poll: any number of requests are in flight at once, none holds a
// thread of its own, and a slow host delays only its own requests. Every
// completion and progress report is delivered on the main queue. All requests
// of one client share one cookie store, so a cookie a server sets goes back
// to it on later requests.
//
// Why a thread and not the main loop's sources: libcurl's time-outs and
// sockets must run on real time, and the tests' run loop is virtual (its
// timers move only when a test advances the clock, and its posted work runs
// only while the test runs it), so transfers driven by it would neither time
// out nor progress on their own. The thread keeps the network on real time in
// the app and the tests alike, and the main thread never runs libcurl.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/GlobalQueue.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

namespace qvb::fnd {

// Header fields in the order given; names compare without regard to case.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  // The first value of the field, nullopt when absent.
  std::optional<std::string> get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }
  // Replaces every field of that name.
  void set(std::string name, std::string value);
  void add(std::string name, std::string value);
  void remove(std::string_view name);
  const std::vector<Field>& fields() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // A probe: the transfer stops after this many body bytes, and the response
  // holds them and counts as whole; nullopt reads the whole body.
  std::optional<std::size_t> probeBytes;
  // Seconds the whole request may take: connecting, sending, waiting and
  // receiving (connecting alone has the same limit). A download, which may
  // rightly take long, has it as a stall limit instead: it fails after that
  // long without a byte.
  double timeout = 60;
  // nullopt: the client's default user agent. An empty text sends no
  // User-Agent header at all. A "User-Agent" field in `headers` wins over both.
  std::optional<std::string> userAgent;
  // The longest body taken, in bytes; a longer one (by its Content-Length or
  // as it arrives) ends the transfer with DataLengthExceedsMaximum. 0: no
  // limit.
  std::size_t maxBodyBytes = 0;
  // Called on the client's I/O thread as the final response's body arrives:
  // bytes so far and the expected total (-1 when the length is unknown). It
  // must be short: every transfer of the client waits while it runs.
  std::function<void(std::int64_t received, std::int64_t expected)> bodyProgress;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  std::string body;
  // The address that answered, after redirects.
  std::string url;

  // The media type of Content-Type in lower case without its parameters
  // ("text/html" for "Text/HTML; charset=utf-8"); "" when there is none.
  std::string contentType() const;
};

struct HttpError {
  std::string domain;
  long code = 0;
  std::string message;
};

// Errors of the client itself carry the URL error codes apps already know.
inline constexpr const char* kUrlErrorDomain = "URLErrorDomain";
namespace UrlError {
inline constexpr long Unknown = -1;
inline constexpr long BadUrl = -1000;
inline constexpr long TimedOut = -1001;
inline constexpr long UnsupportedUrl = -1002;
inline constexpr long CannotFindHost = -1003;
inline constexpr long CannotConnectToHost = -1004;
inline constexpr long NetworkConnectionLost = -1005;
inline constexpr long NotConnectedToInternet = -1009;
inline constexpr long BadServerResponse = -1011;         // also: status outside 200-299
inline constexpr long CannotDecodeContentData = -1016;   // content type not accepted
inline constexpr long CannotParseResponse = -1017;       // body is not what was expected
inline constexpr long DataLengthExceedsMaximum = -1103;  // HttpRequest::maxBodyBytes
inline constexpr long SecureConnectionFailed = -1200;
}  // namespace UrlError

// An error of kUrlErrorDomain with the fixed text of its code; `detail`, when
// given, is appended after ": ".
HttpError urlError(long code, std::string_view detail = {});

// What a transfer ended with: a response (whatever its status) or an error.
struct HttpResult {
  std::optional<HttpResponse> response;
  std::optional<HttpError> error;
  bool ok() const { return response.has_value(); }
};

// The checks of a JSON reply, in this order: status 200-299 (else -1011),
// content type one of `acceptableTypes` (else -1016), body parses as JSON
// (else -1017). Exactly one of the two members is set.
struct JsonReply {
  std::optional<Value> value;
  std::optional<HttpError> error;
};
JsonReply decodeJsonReply(const HttpResponse& response, const std::vector<std::string>& acceptableTypes);

// One request in flight; its completion receives it. Callers keep it only as
// a token.
class HttpOperation {
 public:
  HttpOperation(std::uint64_t id, HttpRequest request) : id_(id), request_(std::move(request)) {}
  std::uint64_t id() const { return id_; }
  const HttpRequest& request() const { return request_; }

 private:
  std::uint64_t id_;
  HttpRequest request_;
};

// How a download writes its file.
enum class DownloadMode {
  // Appends to what the file holds, asking for the rest with "Range": a 206
  // must start at the file's size, a 200 rewrites the file from zero, any
  // other status writes nothing. A 416 whose total equals the file's size
  // means the file is already complete.
  Resume,
  // Writes a temporary file beside the target and renames it over the
  // target only after a complete 2xx body; otherwise the target is untouched.
  WholeFile,
};

// Bytes of the file so far (a resumed part included) and the total expected,
// -1 when the server gives no length.
struct DownloadProgress {
  std::int64_t received = 0;
  std::int64_t expected = -1;
};

// How a download ended. `error` is empty exactly when the file is complete.
struct DownloadResult {
  // The response's status, headers and address (no body), when one arrived.
  std::optional<HttpResponse> response;
  std::optional<HttpError> error;
  // A plain file name for the body: the server's Content-Disposition name,
  // else the last part of the address, without any folder; "unknown" when
  // neither gives one.
  std::string suggestedFilename;
  bool ok() const { return !error.has_value(); }
};

// The plain file name `name` ends with ("../../x.mp4" gives "x.mp4"); ""
// when that is empty, "." or "..".
std::string plainFileNameOf(std::string_view name);

// A cookie of the client's store.
struct HttpCookie {
  // A leading "." also sends it to every host below the domain; without one
  // it goes to that host only.
  std::string domain;
  std::string path;
  std::string name;
  std::string value;
  bool secure = false;
  bool httpOnly = false;
  long long expires = 0;  // seconds since the epoch; 0 for a session cookie

  // A session cookie: it has no expiry and ends with the app.
  bool sessionOnly() const { return expires == 0; }
  // The same cookie as far as the store is concerned: name, domain and path.
  bool sameSlot(const HttpCookie& other) const {
    return name == other.name && domain == other.domain && path == other.path;
  }
  bool operator==(const HttpCookie&) const = default;
};

// The cookie array as bytes (a property list), for keeping it across
// launches.
Bytes archiveCookies(const std::vector<HttpCookie>& cookies);
// The array back; nullopt for anything archiveCookies did not write (not a
// property list, a member missing or of the wrong kind, a text holding a tab
// or line break, an empty name or domain): the bytes come from a file on
// disk, so nothing of a bad archive is taken.
std::optional<std::vector<HttpCookie>> unarchiveCookies(std::string_view bytes);
inline std::optional<std::vector<HttpCookie>> unarchiveCookies(const Bytes& bytes) {
  return unarchiveCookies(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct HttpClientState;
class TransferLoop;

// A libcurl easy handle set up exactly as HttpClient::download sets up
// `request` (every option, header field, limit and buffer the client gives
// a download, on a cookie store of its own), its body handed to `write`:
// bare libcurl on the client's own terms, the reference the client's
// downloads are measured against. The client checks the stall limit
// (`request.timeout`) in its transfer loop; here that is the caller's.
class BareDownloadHandle {
 public:
  using Write = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* user);
  BareDownloadHandle(HttpRequest request, Write write, void* user);
  ~BareDownloadHandle();
  BareDownloadHandle(const BareDownloadHandle&) = delete;
  BareDownloadHandle& operator=(const BareDownloadHandle&) = delete;
  // The CURL handle; nullptr for a request the client refuses or when
  // libcurl has no resources left.
  void* easy() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The cookies every request of one client sends and stores: the shared HTTP
// cookie storage of the app. Any thread; it lives as long as its client.
class HttpCookieStorage {
 public:
  explicit HttpCookieStorage(HttpClientState& state) : state_(state) {}
  HttpCookieStorage(const HttpCookieStorage&) = delete;
  HttpCookieStorage& operator=(const HttpCookieStorage&) = delete;

  // Every cookie that has not expired, in the order they were first stored
  // (a replaced cookie keeps its place).
  std::vector<HttpCookie> cookies() const;
  // Stores the cookie, replacing one of the same name, domain and path. An
  // expiry in the past deletes that one instead. False, and nothing stored,
  // for an empty name or domain or a text holding a tab, line break or NUL.
  bool setCookie(const HttpCookie& cookie);
  // Removes the cookie of the same name, domain and path; false when there
  // is none.
  bool deleteCookie(const HttpCookie& cookie);

 private:
  HttpClientState& state_;
};

class HttpClient {
 public:
  using Completion =
      std::function<void(std::shared_ptr<const HttpOperation> operation, const HttpResult& result)>;

  // Makes no libcurl call: its first request or cookie does.
  HttpClient(RunLoop& mainLoop, GlobalQueue& queue);
  // Starts loading libcurl, which the process opens only when asked, on a
  // thread of its own: the app calls it first thing, so the library and the
  // dozen it needs load beside the app's start rather than ahead of it. Any
  // thread.
  static void preload();
  // Transfers in flight give up at once; their completions never run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Hands the request to the client's transfers; the trace's "request" line
  // is written when libcurl takes it. The completion runs on the main queue
  // exactly once, unless the client goes away first, in which case it never
  // runs. Any thread.
  std::shared_ptr<const HttpOperation> send(HttpRequest request, Completion completion);

  using DownloadProgressHandler = std::function<void(const DownloadProgress& progress)>;
  using DownloadCompletion =
      std::function<void(std::shared_ptr<const HttpOperation> operation, const DownloadResult& result)>;

  // Downloads the body straight into `destination` (never all in memory),
  // asking for identity encoding so the byte counts are the file's. Progress
  // runs on the main queue, coalesced while the main queue is busy; the last
  // progress is always delivered before the completion, which runs on the
  // main queue once (unless the client goes away first). A body shorter
  // than its length fails with UrlError::NetworkConnectionLost; a status
  // outside 2xx with UrlError::BadServerResponse. Missing folders of the
  // destination are created. Any thread.
  std::shared_ptr<const HttpOperation> download(HttpRequest request, const std::filesystem::path& destination,
                                                DownloadMode mode, DownloadProgressHandler progress,
                                                DownloadCompletion completion);

  // The User-Agent of requests that choose none.
  std::string defaultUserAgent() const;
  void setDefaultUserAgent(std::string userAgent);

  // Every cookie of the store. Any thread.
  std::vector<HttpCookie> cookies() const { return cookieStorage().cookies(); }
  // The store itself, which every request of this client uses.
  HttpCookieStorage& cookieStorage() const { return *cookieStorage_; }

  // A PEM file of the certificate authorities that https servers are checked
  // against; empty: the system's store. For tests that speak https to
  // 127.0.0.1. Any thread; taken by requests sent after it.
  void setTrustedCaFile(std::string path);
  std::string trustedCaFile() const;

  // The host of an address in lower case ("[::1]" for an IPv6 literal), ""
  // when the address does not parse.
  static std::string hostOf(std::string_view url);
  // The domain rule of browsers: `host` matches `domain` when it equals it or
  // ends with "." + domain. Case is ignored, as is one leading "." of the
  // domain; an IP address matches only exactly; an empty side never matches.
  static bool hostMatchesDomain(std::string_view host, std::string_view domain);

 private:
  std::shared_ptr<HttpClientState> state_;
  std::unique_ptr<HttpCookieStorage> cookieStorage_;
  RunLoop& mainLoop_;
  GlobalQueue& queue_;
  std::unique_ptr<TransferLoop> transfers_;
};

}  // namespace qvb::fnd
