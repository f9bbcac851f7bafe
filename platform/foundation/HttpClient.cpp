#include "foundation/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "foundation/AddressRules.h"
#include "foundation/CurlLibrary.h"
#include "foundation/Files.h"
#include "foundation/HttpClientState.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::fnd {

namespace {

// A request's limit when it names none.
constexpr double kDefaultTimeoutSeconds = 60;
// The transfer loop's longest wait on its sockets while a download's stall
// limit runs (the limit's precision), and while none does; new work and
// going away wake it at once.
constexpr int kStallCheckMilliseconds = 100;
constexpr int kIdleMilliseconds = 1000;

bool hasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

std::string withoutBrackets(std::string h) {
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return h;
}

bool isIpAddress(const std::string& h) {
  unsigned char buf[16];
  return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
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
  std::string text = (detail && *detail) ? detail : curl().easy_strerror(code);
  return urlError(url, text);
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

// A probe's body: the first `limit` bytes, then the transfer stops.
struct ProbeSink {
  std::string* body = nullptr;
  std::size_t limit = 0;
  bool reached = false;
};

size_t writeProbe(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<ProbeSink*>(user);
  size_t n = size * count;
  size_t room = sink.limit - std::min(sink.limit, sink.body->size());
  sink.body->append(data, std::min(n, room));
  if (n <= room) return n;
  sink.reached = true;
  return 0;  // stops the transfer
}

// What a request's `timeout` limits: a request's whole duration, or, for a
// download that may rightly take long, the time without a byte.
enum class Limit { WholeRequest, Stall };

// One transfer and everything libcurl borrows from it for its whole run: the
// header list, the texts and the buffers its options point at. Members go in
// reverse order: the easy handle is cleaned up before what it borrowed.
struct Transfer {
  CurlList headers;
  std::string cookie;
  std::string userAgent;
  std::string trustedCaFile;
  HttpResponse response;
  BodySink sink;
  ProbeSink probe;
  char errorText[CURL_ERROR_SIZE] = {};
  // Limit::Stall: the longest time without a byte; 0 for a whole-request limit.
  double stallSeconds = 0;
  EasyHandle easy;
};

// Step 2: the handle and its options. nullptr when libcurl has no resources
// left.
std::unique_ptr<Transfer> setUp(HttpClientState& state, const HttpRequest& rq, Limit limit) {
  auto t = std::make_unique<Transfer>();
  t->easy.reset(curlForTransfers().easy_init());
  if (!t->easy) return nullptr;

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
    curl_slist* longer = curl().slist_append(list, line.c_str());
    if (!longer) {
      curl().slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  curl_slist* longer = curl().slist_append(list, "Expect:");
  if (!longer) {
    curl().slist_free_all(list);
    return nullptr;
  }
  t->headers.reset(longer);

  {
    std::lock_guard lock(state.mutex);
    if (!hasUserAgent) t->userAgent = rq.userAgent ? *rq.userAgent : state.userAgent;
    t->trustedCaFile = state.trustedCaFile;
  }

  CURL* easy = t->easy.get();
  curl().easy_setopt(easy, CURLOPT_URL, rq.url.c_str());
  // Redirects are checked by libcurl itself: they never reach step 1.
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A connection serves one transfer: no idle connection of the client
  // lingers on a server after its reply.
  curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl().easy_setopt(easy, CURLOPT_SHARE, state.share());
  curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared store
  if (!t->cookie.empty()) curl().easy_setopt(easy, CURLOPT_COOKIE, t->cookie.c_str());
  curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers.get());
  if (!t->userAgent.empty()) curl().easy_setopt(easy, CURLOPT_USERAGENT, t->userAgent.c_str());
  if (!t->trustedCaFile.empty()) {
    curl().easy_setopt(easy, CURLOPT_CAINFO, t->trustedCaFile.c_str());
    curl().easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
  t->sink.body = &t->response.body;
  t->sink.headers = &t->response.headers;
  t->sink.maxBytes = rq.maxBodyBytes;
  t->sink.progress = &rq.bodyProgress;
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t->sink);
  if (rq.probeBytes) {
    t->probe = ProbeSink{&t->response.body, *rq.probeBytes};
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeProbe);
    curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t->probe);
  }
  // A Content-Length over the cap ends the transfer before any body.
  if (rq.maxBodyBytes)
    curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBodyBytes));
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &writeHeader);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, &t->response.headers);
  const double seconds = rq.timeout > 0 ? rq.timeout : kDefaultTimeoutSeconds;
  const auto milliseconds = static_cast<long>(std::ceil(seconds * 1000));
  curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds);
  if (limit == Limit::WholeRequest) {
    curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds);
  } else {
    t->stallSeconds = seconds;  // checked by the transfer loop
  }
#if LIBCURL_VERSION_NUM >= 0x075700
  // Do not wait for a name resolution in progress when giving up.
  curl().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif

  if (rq.method == "GET") {
    curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (rq.method == "HEAD") {
    curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (rq.method == "POST") {
      curl().easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
      curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
    }
    if (rq.method == "POST" || !rq.body.empty()) {
      // The body is not copied: the request outlives the transfer.
      curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
      curl().easy_setopt(easy, CURLOPT_POSTFIELDS, rq.body.data());
    }
  }
  return t;
}

// Step 4: the response, or the error, of a transfer that ended.
HttpResult outcome(Transfer& t, CURLcode code, const HttpRequest& rq) {
  // A probe that has its bytes ends the transfer early on purpose.
  if (code == CURLE_WRITE_ERROR && t.probe.reached) code = CURLE_OK;
  if (t.sink.overCap || code == CURLE_FILESIZE_EXCEEDED)
    return HttpResult{std::nullopt, urlError(UrlError::DataLengthExceedsMaximum)};
  if (code != CURLE_OK) {
    long osErrno = 0;
    curl().easy_getinfo(t.easy.get(), CURLINFO_OS_ERRNO, &osErrno);
    return HttpResult{std::nullopt, errorForTransfer(code, osErrno, t.errorText)};
  }
  curl().easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &t.response.status);
  char* effective = nullptr;
  curl().easy_getinfo(t.easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
  t.response.url = effective ? effective : rq.url;
  return HttpResult{std::move(t.response), std::nullopt};
}

}  // namespace

// ---- the transfer loop

// A transfer handed to the loop, and what to do when it ends.
struct TransferJob {
  // Runs once on the loop's thread with the transfer's code, or nullopt when
  // the client went away first. Declared before the transfer, which borrows
  // from what it holds, so that the transfer goes first.
  std::function<void(Transfer& transfer, std::optional<CURLcode> code)> ended;
  // The trace line written when libcurl takes the transfer.
  std::string traceLine;
  std::unique_ptr<Transfer> transfer;
  // The stall check: bytes seen so far, and when they last grew.
  curl_off_t seen = -1;
  std::chrono::steady_clock::time_point lastByte;
};

// Every transfer of one client on one libcurl multi handle, driven by one
// thread through the multi socket interface: the thread waits in epoll on
// the sockets libcurl names and on an eventfd that announces new work, and
// tells libcurl only about the sockets that are ready and the timer that is
// due. A turn then costs what the active transfers cost, however many others
// wait on a stalled host (curl_multi_perform would visit, and poll, every one
// of them on every turn).
class TransferLoop {
 public:
  explicit TransferLoop(std::shared_ptr<HttpClientState> state)
      : state_(std::move(state)),
        epoll_(epoll_create1(EPOLL_CLOEXEC)),
        wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (epoll_ < 0 || wake_ < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) return;
    // The multi handle is made on the loop's thread: libcurl may still be
    // loading, and the client's maker need not wait for it.
    thread_ = std::thread([this] {
      makeMulti();
      run();
    });
  }
  // Every transfer left gives up, its `ended` called with nullopt.
  ~TransferLoop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    if (thread_.joinable()) {
      wake();
      thread_.join();
    }
    multi_.reset();  // before what its callbacks use
    if (wake_ >= 0) ::close(wake_);
    if (epoll_ >= 0) ::close(epoll_);
  }
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  // Any thread.
  void start(std::unique_ptr<TransferJob> job) {
    {
      std::lock_guard lock(mutex_);
      if (!stopping_ && thread_.joinable()) {
        incoming_.push_back(std::move(job));
        job = nullptr;
      }
    }
    if (job) {
      job->ended(*job->transfer, std::nullopt);
      return;
    }
    wake();
  }

 private:
  using Active = std::map<CURL*, std::unique_ptr<TransferJob>>;
  using Clock = std::chrono::steady_clock;

  void wake() {
    const std::uint64_t one = 1;
    // A full counter already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }

  // libcurl's wish for socket `s`: what to wait for, or nothing more.
  static int onSocket(CURL*, curl_socket_t s, int what, void* user, void*) {
    auto& loop = *static_cast<TransferLoop*>(user);
    if (what == CURL_POLL_REMOVE) {
      epoll_ctl(loop.epoll_, EPOLL_CTL_DEL, s, nullptr);
      return 0;
    }
    epoll_event event{};
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    event.data.fd = s;
    if (epoll_ctl(loop.epoll_, EPOLL_CTL_MOD, s, &event) != 0 && errno == ENOENT)
      epoll_ctl(loop.epoll_, EPOLL_CTL_ADD, s, &event);
    return 0;
  }

  // libcurl's wish to be called after `milliseconds`; -1: no timer.
  static int onTimer(CURLM*, long milliseconds, void* user) {
    auto& loop = *static_cast<TransferLoop*>(user);
    loop.timer_ = milliseconds < 0 ? std::nullopt
                                   : std::optional(Clock::now() + std::chrono::milliseconds(milliseconds));
    return 0;
  }

  // How long epoll may wait: until libcurl's timer, the next stall check
  // or, with neither, a while.
  int waitMilliseconds(bool stallChecks) const {
    int wait = stallChecks ? kStallCheckMilliseconds : kIdleMilliseconds;
    if (timer_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*timer_ - Clock::now()).count();
      wait = static_cast<int>(std::clamp<long long>(left, 0, wait));
    }
    return wait;
  }

  // Without a multi handle every transfer fails as it is handed over.
  void makeMulti() {
    multi_.reset(curlForTransfers().multi_init());
    if (!multi_) return;
    curl().multi_setopt(multi_.get(), CURLMOPT_SOCKETFUNCTION, &TransferLoop::onSocket);
    curl().multi_setopt(multi_.get(), CURLMOPT_SOCKETDATA, this);
    curl().multi_setopt(multi_.get(), CURLMOPT_TIMERFUNCTION, &TransferLoop::onTimer);
    curl().multi_setopt(multi_.get(), CURLMOPT_TIMERDATA, this);
  }

  void run() {
    Active active;
    std::array<epoll_event, 64> events{};
    bool stallChecks = false;
    for (;;) {
      std::vector<std::unique_ptr<TransferJob>> fresh;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        fresh.swap(incoming_);
      }
      for (auto& job : fresh) handOver(active, std::move(job));
      const int ready =
          epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), waitMilliseconds(stallChecks));
      int running = 0;
      for (int i = 0; i < ready; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        const std::uint32_t got = events[static_cast<std::size_t>(i)].events;
        if (fd == wake_) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
          continue;
        }
        const int mask = (got & EPOLLIN ? CURL_CSELECT_IN : 0) | (got & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                         (got & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
        curl().multi_socket_action(multi_.get(), fd, mask, &running);
      }
      // A due timer, maybe one the socket actions just set at 0; one set
      // again at 0 runs after the next (then immediate) epoll_wait.
      if (timer_ && *timer_ <= Clock::now()) {
        timer_.reset();
        curl().multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &running);
      }
      int queued = 0;
      while (CURLMsg* msg = curl().multi_info_read(multi_.get(), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        end(active, easy, code);
      }
      stallChecks = checkStalls(active);
    }
    std::vector<std::unique_ptr<TransferJob>> left;
    {
      std::lock_guard lock(mutex_);
      left.swap(incoming_);
    }
    for (auto& job : left) job->ended(*job->transfer, std::nullopt);
    while (!active.empty()) end(active, active.begin()->first, std::nullopt);
  }

  void handOver(Active& active, std::unique_ptr<TransferJob> job) {
    CURL* easy = job->transfer->easy.get();
    if (curl().multi_add_handle(multi_.get(), easy) != CURLM_OK) {
      job->ended(*job->transfer, CURLE_OUT_OF_MEMORY);
      return;
    }
    if (!job->traceLine.empty()) trace(job->traceLine);
    job->lastByte = std::chrono::steady_clock::now();
    active.emplace(easy, std::move(job));
  }

  void end(Active& active, CURL* easy, std::optional<CURLcode> code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<TransferJob> job = std::move(it->second);
    active.erase(it);
    curl().multi_remove_handle(multi_.get(), easy);
    job->ended(*job->transfer, code);
  }

  // Ends the transfers that have had no byte (header or body) for their
  // stall limit. True while some transfer has such a limit.
  bool checkStalls(Active& active) {
    const auto now = std::chrono::steady_clock::now();
    bool any = false;
    std::vector<CURL*> stalled;
    for (auto& [easy, job] : active) {
      const double limit = job->transfer->stallSeconds;
      if (limit <= 0) continue;
      any = true;
      curl_off_t body = 0;
      long header = 0;
      curl().easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body);
      curl().easy_getinfo(easy, CURLINFO_HEADER_SIZE, &header);
      if (body + header != job->seen) {
        job->seen = body + header;
        job->lastByte = now;
      } else if (now - job->lastByte >= std::chrono::duration<double>(limit)) {
        std::snprintf(job->transfer->errorText, CURL_ERROR_SIZE, "no data for %g seconds", limit);
        stalled.push_back(easy);
      }
    }
    for (CURL* easy : stalled) end(active, easy, CURLE_OPERATION_TIMEDOUT);
    return any;
  }

  std::shared_ptr<HttpClientState> state_;  // its shared handle outlives every transfer
  MultiHandle multi_;
  int epoll_ = -1;
  int wake_ = -1;
  // When libcurl wants its timer run; the loop's thread only.
  std::optional<Clock::time_point> timer_;
  std::mutex mutex_;  // guards what follows
  std::vector<std::unique_ptr<TransferJob>> incoming_;
  bool stopping_ = false;
  std::thread thread_;
};

namespace {

// Hands the request to the loop; `done` receives its result on the loop's
// thread, or at once for a request that cannot be sent, or nullopt when the
// client went away first.
void startRequest(HttpClientState& state, TransferLoop& loop, std::shared_ptr<const HttpOperation> operation,
                  std::function<void(std::optional<HttpResult>)> done) {
  const HttpRequest& rq = operation->request();
  if (std::optional<HttpError> error = validate(rq)) {
    done(HttpResult{std::nullopt, std::move(error)});
    return;
  }
  std::unique_ptr<Transfer> transfer = setUp(state, rq, Limit::WholeRequest);
  if (!transfer) {
    done(HttpResult{std::nullopt, urlError(UrlError::Unknown, "out of resources")});
    return;
  }
  auto job = std::make_unique<TransferJob>();
  job->traceLine = "request " + rq.method + " " + addressForLog(rq.url);
  job->transfer = std::move(transfer);
  job->ended = [operation = std::move(operation), done = std::move(done)](Transfer& t,
                                                                          std::optional<CURLcode> code) {
    if (!code) {
      done(std::nullopt);
      return;
    }
    done(outcome(t, *code, operation->request()));
  };
  loop.start(std::move(job));
}

}  // namespace

// ---- downloads

namespace {

constexpr long kDownloadBufferBytes = 512L * 1024;

// What a download asks the server for beside the caller's fields.
void prepareDownload(HttpRequest& request) { request.headers.set("Accept-Encoding", "identity"); }

// A request's handle with what a download adds; the caller sets where the
// body goes. nullptr when libcurl has no resources left.
std::unique_ptr<Transfer> setUpDownload(HttpClientState& state, const HttpRequest& rq) {
  std::unique_ptr<Transfer> t = setUp(state, rq, Limit::Stall);
  if (!t) return nullptr;
  // The counts must be the file's bytes, not those of a compressed body.
  curl().easy_setopt(t->easy.get(), CURLOPT_ACCEPT_ENCODING, nullptr);
  // Large reads: fewer turns of the transfer loop, writes and progress
  // reports per megabyte of a big file.
  curl().easy_setopt(t->easy.get(), CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
  return t;
}

// The shortest time between two progress reports of a download: a frame.
// A fast body reports far more often than a progress bar can show, and each
// report wakes the main thread.
constexpr std::chrono::milliseconds kProgressInterval(16);

// What the network thread tells the main queue about a download's bytes.
// Reports are coalesced: one post is pending at a time, at most one a
// kProgressInterval, and it shows the latest counts when it runs.
struct ProgressChannel {
  ProgressChannel(RunLoop& loop, std::shared_ptr<HttpClientState> state,
                  HttpClient::DownloadProgressHandler handler)
      : loop(loop), state(std::move(state)), handler(std::move(handler)) {}

  // Network thread.
  void report(std::int64_t got, std::int64_t total) {
    expected.store(total);
    received.store(got);
    started.store(true);
    if (pending.exchange(true)) return;
    auto run = [self = shared()] {
      self->pending.store(false);
      if (!self->state->closed) self->deliver();
    };
    const auto now = std::chrono::steady_clock::now();
    const auto wait = lastPost + kProgressInterval - now;
    if (wait <= std::chrono::steady_clock::duration::zero()) {
      lastPost = now;
      loop.post(std::move(run));
    } else {
      // Later, not never: counts that arrive before a pause still show.
      lastPost += kProgressInterval;
      loop.postAfter(std::chrono::duration<double>(wait).count(), std::move(run));
    }
  }
  // Main thread: the latest counts, unless they were the last delivered.
  void deliver() {
    if (!started.load() || !handler) return;
    DownloadProgress now{received.load(), expected.load()};
    if (delivered && now.received == last.received && now.expected == last.expected) return;
    delivered = true;
    last = now;
    handler(now);
  }
  std::shared_ptr<ProgressChannel> shared() { return self.lock(); }

  RunLoop& loop;
  std::shared_ptr<HttpClientState> state;
  HttpClient::DownloadProgressHandler handler;
  std::weak_ptr<ProgressChannel> self;
  std::atomic<std::int64_t> received{0};
  std::atomic<std::int64_t> expected{-1};
  std::atomic<bool> started{false};
  std::atomic<bool> pending{false};
  // Network thread only: when the last report was due.
  std::chrono::steady_clock::time_point lastPost;
  // Main thread only.
  bool delivered = false;
  DownloadProgress last;
};

// Where a download's body goes, decided by the response when its first
// byte (or its end) arrives.
struct DownloadSink {
  enum class State { Undecided, Writing, Discarding, Failed };

  DownloadSink() = default;
  DownloadSink(const DownloadSink&) = delete;
  DownloadSink& operator=(const DownloadSink&) = delete;
  ~DownloadSink() {
    if (file) std::fclose(file);
    if (!temp.empty()) {
      std::error_code ignored;
      fs::remove(temp, ignored);
    }
  }

  CURL* easy = nullptr;
  const HttpHeaders* headers = nullptr;
  DownloadMode mode = DownloadMode::Resume;
  fs::path target;
  // WholeFile: the file being written, removed unless it was renamed.
  fs::path temp;
  // Resume: bytes the file held when the request was made.
  std::int64_t offset = 0;
  // Where this body starts in the file.
  std::int64_t base = 0;
  std::int64_t written = 0;
  std::int64_t expected = -1;
  std::FILE* file = nullptr;
  State state = State::Undecided;
  std::optional<HttpError> failure;
  std::shared_ptr<ProgressChannel> progress;

  void fail(HttpError error) {
    failure = std::move(error);
    state = State::Failed;
  }
};

long statusOf(CURL* easy) {
  long status = 0;
  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// "bytes 1000-1999/2000" gives first 1000 and total 2000; "bytes */2000"
// gives no first and total 2000. Totals of "*" are -1.
struct ContentRange {
  std::optional<std::int64_t> first;
  std::int64_t total = -1;
};
std::optional<ContentRange> parseContentRange(std::string_view v) {
  v = trimAsciiSpace(v);
  if (v.substr(0, 6) != "bytes ") return std::nullopt;
  v = trimAsciiSpace(v.substr(6));
  auto slash = v.find('/');
  if (slash == v.npos) return std::nullopt;
  auto number = [](std::string_view t) -> std::optional<std::int64_t> {
    t = trimAsciiSpace(t);
    if (t.empty() || t.size() > 18) return std::nullopt;
    std::int64_t n = 0;
    for (char c : t) {
      if (!isAsciiDigit(c)) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  ContentRange range;
  std::string_view span = v.substr(0, slash), total = trimAsciiSpace(v.substr(slash + 1));
  if (total != "*") {
    auto t = number(total);
    if (!t) return std::nullopt;
    range.total = *t;
  }
  if (trimAsciiSpace(span) != "*") {
    auto dash = span.find('-');
    if (dash == span.npos) return std::nullopt;
    range.first = number(span.substr(0, dash));
    if (!range.first || !number(span.substr(dash + 1))) return std::nullopt;
  }
  return range;
}

std::FILE* openTemporaryBeside(const fs::path& target, fs::path& tempPath) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely about "." + name.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string pattern = (target.parent_path() / name).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  tempPath = pattern;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

// The response's first byte (or its end) has arrived: choose where the body goes.
void decide(DownloadSink& sink) {
  long status = statusOf(sink.easy);
  if (status < 200 || status > 299) {
    sink.state = DownloadSink::State::Discarding;
    return;
  }
  if (sink.mode == DownloadMode::Resume && status == 206) {
    auto range = parseContentRange(sink.headers->get("Content-Range").value_or(""));
    if (!range || !range->first || *range->first != sink.offset) {
      sink.fail(urlError(UrlError::BadServerResponse,
                         "the range does not start at " + std::to_string(sink.offset)));
      return;
    }
    sink.file = std::fopen(sink.target.c_str(), "ab");
    sink.base = sink.offset;
  } else if (sink.mode == DownloadMode::Resume) {
    // The server sends the whole body: it replaces the part kept earlier.
    sink.file = std::fopen(sink.target.c_str(), "wb");
  } else {
    sink.file = openTemporaryBeside(sink.target, sink.temp);
  }
  if (!sink.file) {
    sink.fail(urlError(UrlError::Unknown, std::string("cannot write the file: ") + std::strerror(errno)));
    return;
  }
  curl_off_t length = -1;
  curl().easy_getinfo(sink.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  sink.expected = length >= 0 ? sink.base + length : -1;
  sink.state = DownloadSink::State::Writing;
  sink.progress->report(sink.base, sink.expected);
}

size_t writeDownload(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<DownloadSink*>(user);
  size_t n = size * count;
  if (sink.state == DownloadSink::State::Undecided) decide(sink);
  switch (sink.state) {
    case DownloadSink::State::Discarding:
      return n;
    case DownloadSink::State::Writing:
      if (std::fwrite(data, 1, n, sink.file) != n) {
        sink.fail(urlError(UrlError::Unknown, std::string("cannot write the file: ") + std::strerror(errno)));
        return 0;
      }
      sink.written += static_cast<std::int64_t>(n);
      sink.progress->report(sink.base + sink.written, sink.expected);
      return n;
    default:
      return 0;
  }
}

// The name the server suggests, else the address's last part, as a plain
// file name.
std::string suggestedFilename(const HttpHeaders& headers, const std::string& url) {
  if (auto disposition = headers.get("Content-Disposition")) {
    static const std::string_view kKey = "filename=";
    std::string lower = asciiLowercase(*disposition);
    for (auto at = lower.find(kKey); at != lower.npos; at = lower.find(kKey, at + 1)) {
      if (at > 0 && lower[at - 1] == '*') continue;
      std::string_view rest = std::string_view(*disposition).substr(at + kKey.size());
      std::string name;
      if (!rest.empty() && rest.front() == '"') {
        auto close = rest.find('"', 1);
        name = std::string(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
      } else {
        name = std::string(trimAsciiSpace(rest.substr(0, rest.find(';'))));
      }
      if (std::string plain = plainFileNameOf(name); !plain.empty()) return plain;
    }
  }
  if (auto parsed = Url::parse(url); parsed && !parsed->isOpaque()) {
    std::string path = parsed->path();
    std::string last = path.substr(path.rfind('/') == path.npos ? 0 : path.rfind('/') + 1);
    std::string decoded = percentDecode(last).value_or(last);
    if (std::string plain = plainFileNameOf(decoded); !plain.empty()) return plain;
  }
  return "unknown";
}

// The end of a download: the result, and the file put in place or left alone.
DownloadResult finish(Transfer& t, DownloadSink& sink, CURLcode code, const HttpRequest& rq) {
  DownloadResult result;
  long status = statusOf(sink.easy);
  if (status > 0) {
    HttpResponse response;
    response.status = status;
    response.headers = t.response.headers;
    char* effective = nullptr;
    curl().easy_getinfo(sink.easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective ? effective : rq.url;
    result.suggestedFilename = suggestedFilename(response.headers, response.url);
    result.response = std::move(response);
  } else {
    result.suggestedFilename = suggestedFilename(HttpHeaders(), rq.url);
  }

  if (code == CURLE_OK && sink.state == DownloadSink::State::Undecided) decide(sink);
  if (sink.failure) {
    result.error = sink.failure;
  } else if (code != CURLE_OK) {
    long osErrno = 0;
    curl().easy_getinfo(sink.easy, CURLINFO_OS_ERRNO, &osErrno);
    result.error = errorForTransfer(code, osErrno, t.errorText);
  } else if (sink.state == DownloadSink::State::Discarding) {
    // A refused range that starts at the end of the file: it is complete.
    auto range = parseContentRange(t.response.headers.get("Content-Range").value_or(""));
    if (sink.mode == DownloadMode::Resume && status == 416 && sink.offset > 0 && range && !range->first &&
        range->total == sink.offset) {
      sink.progress->report(sink.offset, sink.offset);
    } else {
      result.error = urlError(UrlError::BadServerResponse, "status " + std::to_string(status));
    }
  }

  if (sink.file) {
    bool closed = std::fclose(sink.file) == 0;
    sink.file = nullptr;
    if (!closed && !result.error) result.error = urlError(UrlError::Unknown, "cannot write the file");
  }
  if (sink.mode == DownloadMode::WholeFile && !result.error && !sink.temp.empty()) {
    std::error_code ec;
    fs::rename(sink.temp, sink.target, ec);
    if (ec) {
      result.error = urlError(UrlError::Unknown, "cannot move the file: " + ec.message());
    } else {
      sink.temp.clear();
    }
  }
  // Gone before the completion runs, whoever lets go of the sink last.
  if (!sink.temp.empty()) {
    std::error_code ignored;
    fs::remove(sink.temp, ignored);
    sink.temp.clear();
  }
  return result;
}

}  // namespace

std::string plainFileNameOf(std::string_view name) {
  auto slash = name.rfind('/');
  if (slash != name.npos) name.remove_prefix(slash + 1);
  std::string plain(name);
  return isPlainFileName(plain) ? plain : std::string();
}

std::shared_ptr<const HttpOperation> HttpClient::download(HttpRequest request, const fs::path& destination,
                                                          DownloadMode mode, DownloadProgressHandler progress,
                                                          DownloadCompletion completion) {
  std::error_code ignored;
  fs::create_directories(destination.parent_path(), ignored);
  auto sink = std::make_shared<DownloadSink>();
  sink->mode = mode;
  sink->target = destination;
  if (mode == DownloadMode::Resume) {
    std::error_code ec;
    auto size = fs::is_regular_file(destination, ec) ? fs::file_size(destination, ec) : 0;
    if (!ec && size > 0) {
      sink->offset = static_cast<std::int64_t>(size);
      request.headers.set("Range", "bytes=" + std::to_string(size) + "-");
    }
  }
  prepareDownload(request);
  sink->progress = std::make_shared<ProgressChannel>(mainLoop_, state_, std::move(progress));
  sink->progress->self = sink->progress;

  auto operation = std::make_shared<const HttpOperation>(state_->nextId++, std::move(request));
  const HttpRequest& rq = operation->request();
  auto deliver = [state = state_, &loop = mainLoop_, operation, channel = sink->progress,
                  completion = std::move(completion)](DownloadResult result) {
    loop.post([state, operation, channel, completion, result = std::move(result)] {
      // The client went away after the transfer ended: nobody is left to hear about it.
      if (state->closed) return;
      channel->deliver();
      if (completion) completion(operation, result);
    });
  };
  std::optional<HttpError> error = validate(rq);
  std::unique_ptr<Transfer> transfer = error ? nullptr : setUpDownload(*state_, rq);
  if (!error && !transfer) error = urlError(UrlError::Unknown, "out of resources");
  if (error) {
    DownloadResult result;
    result.error = std::move(error);
    result.suggestedFilename = suggestedFilename(HttpHeaders(), rq.url);
    deliver(std::move(result));
    return operation;
  }
  sink->easy = transfer->easy.get();
  sink->headers = &transfer->response.headers;
  curl().easy_setopt(sink->easy, CURLOPT_WRITEFUNCTION, &writeDownload);
  curl().easy_setopt(sink->easy, CURLOPT_WRITEDATA, sink.get());

  auto job = std::make_unique<TransferJob>();
  job->traceLine = "download " + rq.method + " " + addressForLog(rq.url);
  job->transfer = std::move(transfer);
  job->ended = [operation, sink, deliver = std::move(deliver)](Transfer& t, std::optional<CURLcode> code) {
    if (code) deliver(finish(t, *sink, *code, operation->request()));
  };
  transfers_->start(std::move(job));
  return operation;
}

struct BareDownloadHandle::Parts {
  std::shared_ptr<HttpClientState> state = std::make_shared<HttpClientState>();
  HttpRequest request;
  std::unique_ptr<Transfer> transfer;  // after what it borrows, so it goes first
};

BareDownloadHandle::BareDownloadHandle(HttpRequest request, Write write, void* user)
    : parts_(std::make_unique<Parts>()) {
  prepareDownload(request);
  parts_->request = std::move(request);
  if (validate(parts_->request)) return;
  parts_->transfer = setUpDownload(*parts_->state, parts_->request);
  if (!parts_->transfer) return;
  curl().easy_setopt(parts_->transfer->easy.get(), CURLOPT_WRITEFUNCTION, write);
  curl().easy_setopt(parts_->transfer->easy.get(), CURLOPT_WRITEDATA, user);
}

BareDownloadHandle::~BareDownloadHandle() = default;

void* BareDownloadHandle::easy() const { return parts_->transfer ? parts_->transfer->easy.get() : nullptr; }

HttpClient::HttpClient(RunLoop& mainLoop, GlobalQueue& queue) : mainLoop_(mainLoop), queue_(queue) {
  state_ = std::make_shared<HttpClientState>();
  cookieStorage_ = std::make_unique<HttpCookieStorage>(*state_);
  transfers_ = std::make_unique<TransferLoop>(state_);
}

void HttpClient::preload() { preloadCurl(); }

HttpClient::~HttpClient() {
  state_->closed = true;
  transfers_.reset();
}

std::shared_ptr<const HttpOperation> HttpClient::send(HttpRequest request, Completion completion) {
  auto operation = std::make_shared<const HttpOperation>(state_->nextId++, std::move(request));
  startRequest(*state_, *transfers_, operation,
               [state = state_, &loop = mainLoop_, operation,
                completion = std::move(completion)](std::optional<HttpResult> result) {
                 if (!result) return;
                 loop.post([state, operation, completion, result = std::move(*result)] {
                   // The client went away after the transfer ended: nobody is left to hear about it.
                   if (state->closed) return;
                   if (completion) completion(operation, result);
                 });
               });
  return operation;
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
