#include "foundation/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "foundation/HttpClientState.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::fnd {

namespace {

// How long a transfer waits on its sockets before it looks again whether the
// queue is stopping.
constexpr int kPollMilliseconds = 100;

bool hasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

std::string withoutBrackets(std::string h) {
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return h;
}

bool isIpAddress(const std::string& h) {
  unsigned char buf[16];
  return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The one place where transfer failures become URL error codes.
HttpError errorForTransfer(CURLcode code, long osErrno, const char* detail) {
  long url = UrlError::Unknown;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      url = UrlError::TimedOut;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      url = UrlError::CannotFindHost;
      break;
    case CURLE_COULDNT_CONNECT:
      url = (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? UrlError::NotConnectedToInternet
                                                            : UrlError::CannotConnectToHost;
      break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      url = UrlError::NetworkConnectionLost;
      break;
    case CURLE_URL_MALFORMAT:
      url = UrlError::BadUrl;
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      url = UrlError::UnsupportedUrl;
      break;
    case CURLE_WEIRD_SERVER_REPLY:
      url = UrlError::BadServerResponse;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      url = UrlError::SecureConnectionFailed;
      break;
    default:
      break;
  }
  std::string text = (detail && *detail) ? detail : curl_easy_strerror(code);
  return urlError(url, text);
}

// The address for the trace: no credentials, query or fragment, which may
// carry tokens and secrets.
std::string traceUrl(const std::string& url) {
  std::optional<Url> parsed = Url::parse(url);
  if (!parsed || parsed->isOpaque()) return url.substr(0, url.find_first_of("?#"));
  std::string out = parsed->scheme() + "://" + parsed->host();
  if (parsed->port()) out += ":" + std::to_string(*parsed->port());
  return out + parsed->path();
}

// Where a transfer's body goes, with the request's cap and progress report.
struct BodySink {
  std::string* body = nullptr;
  const HttpHeaders* headers = nullptr;
  std::size_t maxBytes = 0;
  const std::function<void(std::int64_t, std::int64_t)>* progress = nullptr;
  bool overCap = false;
};

// The final response's Content-Length; -1 when absent or unreadable.
std::int64_t expectedLength(const HttpHeaders& headers) {
  auto value = headers.get("Content-Length");
  if (!value || value->empty() || value->size() > 18 ||
      value->find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoll(*value);
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  if (sink.maxBytes && sink.body->size() + n > sink.maxBytes) {
    sink.overCap = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  sink.body->append(data, n);
  if (sink.progress && *sink.progress)
    (*sink.progress)(static_cast<std::int64_t>(sink.body->size()), expectedLength(*sink.headers));
  return n;
}

size_t writeHeader(char* data, size_t size, size_t count, void* user) {
  auto& headers = *static_cast<HttpHeaders*>(user);
  std::string_view line(data, size * count);
  if (line.substr(0, 5) == "HTTP/") {
    headers = HttpHeaders();  // a redirect or an interim reply: keep the last one only
  } else if (auto colon = line.find(':'); colon != line.npos) {
    headers.add(std::string(trimAsciiSpace(line.substr(0, colon))),
                std::string(trimAsciiSpace(line.substr(colon + 1))));
  }
  return size * count;
}

}  // namespace

// ---- values

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (equalsIgnoringAsciiCase(n, name)) return v;
  return std::nullopt;
}

void HttpHeaders::set(std::string name, std::string value) {
  remove(name);
  fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::add(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return equalsIgnoringAsciiCase(f.first, name); });
}

std::string HttpResponse::contentType() const {
  auto value = headers.get("Content-Type");
  if (!value) return {};
  std::string_view v(*value);
  return asciiLowercase(trimAsciiSpace(v.substr(0, v.find(';'))));
}

HttpError urlError(long code, std::string_view detail) {
  const char* text = "unknown error";
  switch (code) {
    case UrlError::BadUrl:
      text = "bad URL";
      break;
    case UrlError::TimedOut:
      text = "the request timed out";
      break;
    case UrlError::UnsupportedUrl:
      text = "unsupported URL";
      break;
    case UrlError::CannotFindHost:
      text = "cannot find the host";
      break;
    case UrlError::CannotConnectToHost:
      text = "cannot connect to the host";
      break;
    case UrlError::NetworkConnectionLost:
      text = "the network connection was lost";
      break;
    case UrlError::NotConnectedToInternet:
      text = "not connected to the internet";
      break;
    case UrlError::BadServerResponse:
      text = "bad server response";
      break;
    case UrlError::CannotDecodeContentData:
      text = "unacceptable content type";
      break;
    case UrlError::CannotParseResponse:
      text = "cannot parse the response";
      break;
    case UrlError::DataLengthExceedsMaximum:
      text = "the body is longer than allowed";
      break;
    case UrlError::SecureConnectionFailed:
      text = "secure connection failed";
      break;
    default:
      break;
  }
  std::string message = text;
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  return HttpError{kUrlErrorDomain, code, std::move(message)};
}

JsonReply decodeJsonReply(const HttpResponse& response, const std::vector<std::string>& acceptableTypes) {
  if (response.status < 200 || response.status > 299)
    return {std::nullopt, urlError(UrlError::BadServerResponse, "status " + std::to_string(response.status))};
  std::string type = response.contentType();
  bool accepted = false;
  for (const auto& t : acceptableTypes) accepted = accepted || equalsIgnoringAsciiCase(t, type);
  if (!accepted)
    return {std::nullopt, urlError(UrlError::CannotDecodeContentData, type.empty() ? "none" : type)};
  auto value = parseJson(response.body);
  if (!value) return {std::nullopt, urlError(UrlError::CannotParseResponse, "not JSON")};
  return {std::move(value), std::nullopt};
}

// ---- the client

namespace {

// Step 1: what libcurl must never see. A line break in a field would start a
// header of the page's choosing; only http(s) addresses are fetched, so a
// server-given address cannot make the app read a local file.
std::optional<HttpError> validate(const HttpRequest& rq) {
  for (const auto& [name, value] : rq.headers.fields())
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != name.npos)
      return urlError(UrlError::Unknown, "bad header field");
  if (rq.method.empty() || rq.method.find_first_of(" \t\r\n") != rq.method.npos)
    return urlError(UrlError::Unknown, "bad method");
  std::optional<Url> url = Url::parse(rq.url);
  if (!url) return urlError(UrlError::BadUrl);
  if (url->scheme() != "http" && url->scheme() != "https")
    return urlError(UrlError::UnsupportedUrl, url->scheme());
  if (url->isOpaque()) return urlError(UrlError::BadUrl, "no host");  // "http:host"
  return std::nullopt;
}

// One transfer and everything libcurl borrows from it for its whole run: the
// handles, the header list, the texts and the buffers its options point at.
// Members go in reverse order: the easy handle leaves the multi handle, the
// multi and easy handles are cleaned up, and only then goes what they borrowed.
struct Transfer {
  CurlList headers;
  std::string cookie;
  std::string userAgent;
  std::string trustedCaFile;
  HttpResponse response;
  BodySink sink;
  char errorText[CURL_ERROR_SIZE] = {};
  EasyHandle easy;
  MultiHandle multi;

  // The easy handle inside the multi handle, taken out again on the way out.
  struct Attachment {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment() {
      if (multi) curl_multi_remove_handle(multi, easy);
    }
  } attachment;
};

// Step 2: the handles and their options. nullptr when libcurl has no
// resources left.
std::unique_ptr<Transfer> setUp(HttpClientState& state, const HttpRequest& rq) {
  auto t = std::make_unique<Transfer>();
  t->easy.reset(curl_easy_init());
  t->multi.reset(curl_multi_init());
  if (!t->easy || !t->multi) return nullptr;

  curl_slist* list = nullptr;
  bool hasUserAgent = false;
  for (const auto& [name, value] : rq.headers.fields()) {
    // A Cookie field joins the store's cookies in one header instead of a second one.
    if (equalsIgnoringAsciiCase(name, "Cookie")) {
      t->cookie = t->cookie.empty() ? value : t->cookie + "; " + value;
      continue;
    }
    hasUserAgent = hasUserAgent || equalsIgnoringAsciiCase(name, "User-Agent");
    std::string line = name;
    line += value.empty() ? ";" : ": ";
    line += value;
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (!longer) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  curl_slist* longer = curl_slist_append(list, "Expect:");
  if (!longer) {
    curl_slist_free_all(list);
    return nullptr;
  }
  t->headers.reset(longer);

  {
    std::lock_guard lock(state.mutex);
    if (!hasUserAgent) t->userAgent = rq.userAgent ? *rq.userAgent : state.userAgent;
    t->trustedCaFile = state.trustedCaFile;
  }

  CURL* easy = t->easy.get();
  double timeout = rq.timeout > 0 ? rq.timeout : 60;
  curl_easy_setopt(easy, CURLOPT_URL, rq.url.c_str());
  // Redirects are checked by libcurl itself: they never reach step 1.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SHARE, state.share);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared store
  if (!t->cookie.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, t->cookie.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers.get());
  if (!t->userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, t->userAgent.c_str());
  if (!t->trustedCaFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, t->trustedCaFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
  t->sink.body = &t->response.body;
  t->sink.headers = &t->response.headers;
  t->sink.maxBytes = rq.maxBodyBytes;
  t->sink.progress = &rq.bodyProgress;
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->sink);
  // A Content-Length over the cap ends the transfer before any body.
  if (rq.maxBodyBytes)
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &writeHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t->response.headers);
  // An idle time-out: connecting, then no byte for that long.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(timeout)));
#if LIBCURL_VERSION_NUM >= 0x075700
  // Do not wait for a name resolution in progress when giving up.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif

  if (rq.method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (rq.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (rq.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
    }
    if (rq.method == "POST" || !rq.body.empty()) {
      // The body is not copied: the request outlives the transfer.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, rq.body.data());
    }
  }

  if (curl_multi_add_handle(t->multi.get(), easy) != CURLM_OK) return nullptr;
  t->attachment.multi = t->multi.get();
  t->attachment.easy = easy;
  return t;
}

// The multi handle of a running transfer, listed so that a closing client
// can wake it; unlisted however the transfer ends.
class RunningEntry {
 public:
  RunningEntry(HttpClientState& state, CURLM* multi) : state_(state), multi_(multi) {
    std::lock_guard lock(state_.mutex);
    state_.running.insert(multi_);
  }
  ~RunningEntry() {
    std::lock_guard lock(state_.mutex);
    state_.running.erase(multi_);
  }
  RunningEntry(const RunningEntry&) = delete;
  RunningEntry& operator=(const RunningEntry&) = delete;

 private:
  HttpClientState& state_;
  CURLM* multi_;
};

// Step 3: drives the transfer until it ends. nullopt when it was abandoned
// because the client or the queue is going away.
std::optional<CURLcode> perform(HttpClientState& state, const GlobalQueue& queue, Transfer& t) {
  RunningEntry entry(state, t.multi.get());
  for (;;) {
    if (state.abandoned(queue)) return std::nullopt;
    int active = 0;
    if (curl_multi_perform(t.multi.get(), &active) != CURLM_OK) return CURLE_FAILED_INIT;
    int queued = 0;
    std::optional<CURLcode> done;
    while (CURLMsg* msg = curl_multi_info_read(t.multi.get(), &queued))
      if (msg->msg == CURLMSG_DONE) done = msg->data.result;
    if (done) return done;
    if (active == 0) return CURLE_OK;
    curl_multi_poll(t.multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
  }
}

// Step 4: the response, or the error, of a transfer that ended.
HttpResult outcome(Transfer& t, CURLcode code, const HttpRequest& rq) {
  if (t.sink.overCap || code == CURLE_FILESIZE_EXCEEDED)
    return HttpResult{std::nullopt, urlError(UrlError::DataLengthExceedsMaximum)};
  if (code != CURLE_OK) {
    long osErrno = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_OS_ERRNO, &osErrno);
    return HttpResult{std::nullopt, errorForTransfer(code, osErrno, t.errorText)};
  }
  curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &t.response.status);
  char* effective = nullptr;
  curl_easy_getinfo(t.easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
  t.response.url = effective ? effective : rq.url;
  return HttpResult{std::move(t.response), std::nullopt};
}

// Runs one transfer on the calling thread. nullopt when it was abandoned
// because the client or the queue is going away. Clean-up is the owners'.
std::optional<HttpResult> transfer(HttpClientState& state, const GlobalQueue& queue, const HttpRequest& rq) {
  if (std::optional<HttpError> error = validate(rq)) return HttpResult{std::nullopt, std::move(error)};
  std::unique_ptr<Transfer> t = setUp(state, rq);
  if (!t) return HttpResult{std::nullopt, urlError(UrlError::Unknown, "out of resources")};
  std::optional<CURLcode> code = perform(state, queue, *t);
  if (!code) return std::nullopt;
  return outcome(*t, *code, rq);
}

}  // namespace

HttpClient::HttpClient(RunLoop& mainLoop, GlobalQueue& queue) : mainLoop_(mainLoop), queue_(queue) {
  initCurlOnce();
  state_ = std::make_shared<HttpClientState>();
  cookieStorage_ = std::make_unique<HttpCookieStorage>(*state_);
}

HttpClient::~HttpClient() {
  state_->closed = true;
  std::lock_guard lock(state_->mutex);
  for (CURLM* multi : state_->running) curl_multi_wakeup(multi);
}

std::shared_ptr<const HttpOperation> HttpClient::send(HttpRequest request, Completion completion) {
  auto operation = std::make_shared<const HttpOperation>(state_->nextId++, std::move(request));
  trace("request " + operation->request().method + " " + traceUrl(operation->request().url));
  queue_.async(
      [state = state_, &queue = queue_, &loop = mainLoop_, operation, completion = std::move(completion)] {
        auto result = transfer(*state, queue, operation->request());
        // Nobody is left to hear about it.
        if (!result || state->abandoned(queue)) return;
        loop.post([operation, completion, result = std::move(*result)] {
          if (completion) completion(operation, result);
        });
      });
  return operation;
}

HttpResult HttpClient::sendSynchronous(const HttpRequest& request) {
  if (mainLoop_.isMainThread()) {
    log("synchronous request refused on the main thread: " + traceUrl(request.url));
    return HttpResult{std::nullopt, urlError(UrlError::Unknown, "synchronous request on the main thread")};
  }
  trace("request " + request.method + " " + traceUrl(request.url));
  auto result = transfer(*state_, queue_, request);
  if (!result) return HttpResult{std::nullopt, urlError(UrlError::Unknown, "cancelled")};
  return std::move(*result);
}

std::string HttpClient::defaultUserAgent() const {
  std::lock_guard lock(state_->mutex);
  return state_->userAgent;
}

void HttpClient::setDefaultUserAgent(std::string userAgent) {
  std::lock_guard lock(state_->mutex);
  state_->userAgent = std::move(userAgent);
}

void HttpClient::setTrustedCaFile(std::string path) {
  std::lock_guard lock(state_->mutex);
  state_->trustedCaFile = std::move(path);
}

std::string HttpClient::trustedCaFile() const {
  std::lock_guard lock(state_->mutex);
  return state_->trustedCaFile;
}

std::string HttpClient::hostOf(std::string_view url) {
  auto parsed = Url::parse(url);
  return parsed ? asciiLowercase(parsed->host()) : std::string();
}

bool HttpClient::hostMatchesDomain(std::string_view host, std::string_view domain) {
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (host.empty() || domain.empty()) return false;
  std::string h = withoutBrackets(asciiLowercase(host));
  std::string d = withoutBrackets(asciiLowercase(domain));
  if (h == d) return true;
  if (isIpAddress(h) || isIpAddress(d)) return false;
  return h.size() > d.size() && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
         h[h.size() - d.size() - 1] == '.';
}

}  // namespace qvb::fnd
