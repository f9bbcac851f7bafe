#include "foundation/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::fnd {

namespace {

constexpr const char* kDefaultUserAgent = "qvb/1.0";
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
  std::string out = url.substr(0, url.find_first_of("?#"));
  CURLU* u = curl_url();
  if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    curl_url_set(u, CURLUPART_USER, nullptr, 0);
    curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
    char* text = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text) out = text;
    curl_free(text);
  }
  curl_url_cleanup(u);
  return out;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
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

struct HttpClientState {
  HttpClientState() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpClientState::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpClientState::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~HttpClientState() { curl_share_cleanup(share); }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpClientState*>(user)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  bool abandoned(const GlobalQueue& queue) const { return closed.load() || queue.stopping(); }

  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::atomic<bool> closed{false};
  std::atomic<std::uint64_t> nextId{1};

  mutable std::mutex mutex;  // guards what follows
  std::string userAgent = kDefaultUserAgent;
  std::set<CURLM*> running;  // woken when the client closes
};

namespace {

// Runs one transfer on the calling thread. nullopt when it was abandoned
// because the client or the queue is going away.
std::optional<HttpResult> transfer(HttpClientState& state, const GlobalQueue& queue, const HttpRequest& rq) {
  for (const auto& [name, value] : rq.headers.fields())
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != name.npos)
      return HttpResult{std::nullopt, urlError(UrlError::Unknown, "bad header field")};
  if (rq.method.empty() || rq.method.find_first_of(" \t\r\n") != rq.method.npos)
    return HttpResult{std::nullopt, urlError(UrlError::Unknown, "bad method")};

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    return HttpResult{std::nullopt, urlError(UrlError::Unknown, "out of resources")};
  }

  HttpResponse response;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headerList = nullptr;
  std::string cookie;
  bool hasUserAgent = false;
  for (const auto& [name, value] : rq.headers.fields()) {
    // A Cookie field joins the store's cookies in one header instead of a second one.
    if (equalsIgnoringAsciiCase(name, "Cookie")) {
      cookie = cookie.empty() ? value : cookie + "; " + value;
      continue;
    }
    hasUserAgent = hasUserAgent || equalsIgnoringAsciiCase(name, "User-Agent");
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList = curl_slist_append(headerList, line.c_str());
  }
  headerList = curl_slist_append(headerList, "Expect:");

  std::string userAgent;
  if (!hasUserAgent) {
    if (rq.userAgent) {
      userAgent = *rq.userAgent;
    } else {
      std::lock_guard lock(state.mutex);
      userAgent = state.userAgent;
    }
  }

  double timeout = rq.timeout > 0 ? rq.timeout : 60;
  curl_easy_setopt(easy, CURLOPT_URL, rq.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SHARE, state.share);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared store
  if (!cookie.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, cookie.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  if (!userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &writeHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response.headers);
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
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, rq.body.data());
    }
  }

  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard lock(state.mutex);
    state.running.insert(multi);
  }
  bool abandoned = false;
  bool finished = false;
  CURLcode result = CURLE_OK;
  for (;;) {
    if (state.abandoned(queue)) {
      abandoned = true;
      break;
    }
    int active = 0;
    if (curl_multi_perform(multi, &active) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        finished = true;
      }
    }
    if (finished || active == 0) break;
    curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
  {
    std::lock_guard lock(state.mutex);
    state.running.erase(multi);
  }

  std::optional<HttpResult> out;
  if (!abandoned) {
    if (result == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      char* effective = nullptr;
      curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
      response.url = effective ? effective : rq.url;
      out = HttpResult{std::move(response), std::nullopt};
    } else {
      long osErrno = 0;
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
      out = HttpResult{std::nullopt, errorForTransfer(result, osErrno, errorText)};
    }
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headerList);
  return out;
}

}  // namespace

HttpClient::HttpClient(RunLoop& mainLoop, GlobalQueue& queue) : mainLoop_(mainLoop), queue_(queue) {
  initCurlOnce();
  state_ = std::make_shared<HttpClientState>();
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

HttpResult HttpClient::sendSynchronous(HttpRequest request) {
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

std::vector<HttpCookie> HttpClient::cookies() const {
  std::vector<HttpCookie> out;
  CURL* easy = curl_easy_init();
  if (!easy) return out;
  curl_easy_setopt(easy, CURLOPT_SHARE, state_->share);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  curl_slist* list = nullptr;
  curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list);
  // Netscape lines: domain, tail match, path, secure, expires, name, value.
  for (curl_slist* item = list; item; item = item->next) {
    std::string_view line(item->data);
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
      auto tab = line.find('\t', start);
      parts.push_back(line.substr(start, tab == line.npos ? line.npos : tab - start));
      if (tab == line.npos) break;
      start = tab + 1;
    }
    if (parts.size() < 7) continue;
    HttpCookie c;
    std::string_view domain = parts[0];
    constexpr std::string_view httpOnly = "#HttpOnly_";
    if (domain.substr(0, httpOnly.size()) == httpOnly) {
      c.httpOnly = true;
      domain.remove_prefix(httpOnly.size());
    }
    c.domain = std::string(domain);
    c.path = std::string(parts[2]);
    c.secure = parts[3] == "TRUE";
    c.expires = std::strtoll(std::string(parts[4]).c_str(), nullptr, 10);
    c.name = std::string(parts[5]);
    c.value = std::string(parts[6]);
    out.push_back(std::move(c));
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(easy);
  return out;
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
