/*
 * Drives the HTTP client against a server on the local machine. The fixture registers handlers and
 * starts the server; send() passes a request to the client and runs the main loop until the
 * completion has delivered a result. Requests to /echo come back as JSON, so a test can check what
 * really went over the wire. A Gate parks a handler on the server's thread, which keeps a request
 * in flight while the test acts. The tests without the fixture cover teardown during a transfer,
 * decoding of JSON replies, host and domain matching, and reachability.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/HttpClient.h"
#include "foundation/Reachability.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;

namespace {

// Holds a handler until the test lets it go.
struct Gate {
  // Guards open and arrived, which the server's handler threads and the test thread share.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  int arrived = 0;

  // Counts the arrival before waiting, so a test can tell that the request has reached the server.
  // After 10 seconds it gives up, so a forgotten release cannot hold the handler's thread forever.
  void hold() {
    std::unique_lock lock(mutex);
    ++arrived;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
  // An arrival before this call counts too, because the predicate is checked first. Returns false
  // after 5 seconds without one.
  bool waitForArrival() {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return arrived > 0; });
  }
  // The gate stays open once released: later calls of hold() return at once.
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

// Answers with what it received, as JSON.
void echo(const httplib::Request& req, httplib::Response& res) {
  // cookieHeaders counts separate Cookie fields, which tells one joined header from two.
  Value v = {
      {"method", req.method}, {"body", req.body}, {"cookieHeaders", req.get_header_value_count("Cookie")}};
  // A header that was not sent becomes null, which is distinct from one sent with an empty value.
  for (const char* name : {"User-Agent", "Cookie", "X-Custom"})
    v[name] = req.has_header(name) ? Value(req.get_header_value(name)) : Value();
  res.set_header("X-Echo", "yes");
  res.set_content(v.dump(), "application/json; charset=UTF-8");
}

class HttpClientTest : public ::testing::Test {
 protected:
  // The handlers are in place before start(), so no request is served while the routes are still
  // changing.
  HttpClientTest() {
    auto& s = server.server();
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
    s.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=abc; Path=/");
      res.set_content("ok", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate.hold();
      res.set_content("late", "text/plain");
    });
    server.start();
  }
  // Runs before the members are destroyed. A handler still parked at /slow, as after the timeout
  // case, would otherwise keep its thread busy until the gate's own 10 seconds are over.
  ~HttpClientTest() override { gate.release(); }

  // Sends and runs the loop until the completion has run; checks it ran on
  // the main loop's thread, once.
  HttpResult send(HttpRequest request) {
    std::optional<HttpResult> got;
    int calls = 0;
    auto testThread = std::this_thread::get_id();
    tc.ctx().httpClient().send(std::move(request),
                               [&](std::shared_ptr<const HttpOperation> op, const HttpResult& r) {
                                 EXPECT_TRUE(tc.loop().isMainThread());
                                 EXPECT_EQ(std::this_thread::get_id(), testThread);
                                 EXPECT_NE(op, nullptr);
                                 ++calls;
                                 got = r;
                               });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 15));
    // A second completion might still be queued, so the loop is drained before the calls are
    // counted.
    tc.loop().runUntilIdle();
    EXPECT_EQ(calls, 1);
    // If no completion came, the caller gets an error result to check instead of an exception from
    // an empty optional.
    return got.value_or(HttpResult{std::nullopt, HttpError{"test", 0, "no completion"}});
  }

  // A failed request or a body that is not JSON gives a null value, so the calling test goes on to
  // its own checks.
  Value echoed(const HttpResult& r) {
    EXPECT_TRUE(r.ok()) << (r.error ? r.error->message : "");
    return r.ok() ? parseJson(r.response->body).value_or(Value()) : Value();
  }

  // Members are destroyed from the last to the first, so the gate outlives the server whose
  // handlers wait on it.
  Gate gate;
  test::LocalHttpServer server;
  test::TestContext tc;
  test::LogCapture traces{test::LogCapture::Trace};
};

TEST_F(HttpClientTest, DeliversTheResponseAfterRedirectsWithHeadersOnTheMainLoop) {
  HttpRequest rq;
  rq.url = server.url("/redirect?token=secret");
  HttpResult r = send(rq);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.response->status, 200);
  // The address is the one reached after the redirect, not the one asked for.
  EXPECT_EQ(r.response->url, server.url("/echo"));
  // Header names are found whatever their case, and contentType() leaves out the "; charset=UTF-8"
  // that echo sends.
  EXPECT_EQ(r.response->headers.get("x-ECHO"), "yes");
  EXPECT_EQ(r.response->contentType(), "application/json");
  EXPECT_EQ(echoed(r)["method"], "GET");
  // One line per request, without the query that may carry secrets.
  EXPECT_EQ(traces.lines(), (std::vector<std::string>{"request GET " + server.url("/redirect")}));
}

TEST_F(HttpClientTest, PostsTheBodyAndHeadersGiven) {
  HttpRequest rq;
  rq.method = "POST";
  rq.url = server.url("/echo");
  // "a=1&b=" is 6 bytes, and the NUL and the "x" make 8. The length is given so that the body does
  // not end at the NUL.
  rq.body = std::string("a=1&b=\0x", 8);
  rq.headers.set("Content-Type", "application/octet-stream");
  rq.headers.set("X-Custom", "v");
  Value v = echoed(send(rq));
  EXPECT_EQ(v["method"], "POST");
  EXPECT_EQ(v["body"], rq.body);
  EXPECT_EQ(v["X-Custom"], "v");
}

TEST_F(HttpClientTest, BadHeaderFieldsFailWithoutSending) {
  HttpRequest rq;
  rq.url = server.url("/echo");
  // The line break would turn the rest of the value into a header field of its own, so the client
  // reports an error.
  rq.headers.set("X-Custom", "v\r\nX-Injected: 1");
  HttpResult r = send(rq);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error->domain, kUrlErrorDomain);
  EXPECT_EQ(r.error->code, UrlError::Unknown);
}

TEST_F(HttpClientTest, UserAgentIsTheDefaultTheChosenOneOrNone) {
  tc.ctx().httpClient().setDefaultUserAgent("Shell/3");
  // With no agent chosen the client's default is sent, and a chosen one replaces it. An expected
  // null means echo saw no User-Agent header.
  struct Case {
    std::optional<std::string> userAgent;
    Value expected;
  } cases[] = {{std::nullopt, "Shell/3"}, {"Custom/2", "Custom/2"}, {"", nullptr}};
  for (const auto& c : cases) {
    HttpRequest rq;
    rq.url = server.url("/echo");
    rq.userAgent = c.userAgent;
    EXPECT_EQ(echoed(send(rq))["User-Agent"], c.expected) << c.userAgent.value_or("(default)");
  }
}

TEST_F(HttpClientTest, CookiesTheServerSetsGoBackInOneHeaderWithTheCallersCookie) {
  HttpRequest set;
  set.url = server.url("/set-cookie");
  ASSERT_TRUE(send(set).ok());

  HttpRequest rq;
  rq.url = server.url("/echo");
  Value v = echoed(send(rq));
  EXPECT_EQ(v["Cookie"], "sid=abc");

  rq.headers.set("Cookie", "u=1;");
  v = echoed(send(rq));
  // The stored cookie comes first, then "; ", then the caller's text as given, with its trailing
  // semicolon.
  EXPECT_EQ(v["Cookie"], "sid=abc; u=1;");
  EXPECT_EQ(v["cookieHeaders"], 1);

  auto cookies = tc.ctx().httpClient().cookies();
  // Only the server's cookie is in the store: the caller's u=1 went out with its request but was
  // not kept.
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "sid");
  EXPECT_EQ(cookies[0].value, "abc");
  EXPECT_EQ(cookies[0].domain, "127.0.0.1");
}

TEST_F(HttpClientTest, TransportFailuresCarryUrlErrorCodes) {
  // The server stops at the end of the block, which leaves a port number that was just in use and
  // now has no listener.
  int closedPort;
  {
    test::LocalHttpServer gone;
    gone.start();
    closedPort = gone.port();
  }
  // The code depends on how far a request gets. A well-formed address with another scheme is
  // UnsupportedUrl, while a space in the host or a missing "//" is BadUrl. The /slow handler is
  // held at the gate beyond the 1 second allowed, which gives TimedOut.
  struct Case {
    std::string url;
    double timeout;
    long code;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", 60, UrlError::CannotConnectToHost},
      {"http://nohost.invalid/", 60, UrlError::CannotFindHost},
      {"file:///etc/passwd", 60, UrlError::UnsupportedUrl},
      {"http://exa mple.com/", 60, UrlError::BadUrl},
      {"http:exa.example", 60, UrlError::BadUrl},
      {"myapp://open", 60, UrlError::UnsupportedUrl},
      {server.url("/slow"), 1, UrlError::TimedOut},
  };
  for (const auto& c : cases) {
    HttpRequest rq;
    rq.url = c.url;
    rq.timeout = c.timeout;
    HttpResult r = send(rq);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_EQ(r.error->domain, kUrlErrorDomain) << c.url;
    EXPECT_EQ(r.error->code, c.code) << c.url << ": " << r.error->message;
  }
}

// Destroys a client in mid-transfer, first along with its whole context, then as a separate client
// whose loop lives on. In both cases destruction must be quick and the completion must not run.
TEST(HttpClientGoingAway, RequestInFlightNeitherHangsNorCompletes) {
  for (bool wholeContext : {true, false}) {
    // Declared before the server so that it outlives the handler using it.
    Gate gate;
    test::LocalHttpServer server;
    server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) { gate.hold(); });
    server.start();
    auto tc = std::make_unique<test::TestContext>();
    std::atomic<int> calls{0};
    HttpRequest rq;
    rq.url = server.url("/slow");

    std::unique_ptr<HttpClient> own;
    HttpClient* client = &tc->ctx().httpClient();
    if (!wholeContext) {
      own = std::make_unique<HttpClient>(tc->loop(), tc->ctx().globalQueue());
      client = own.get();
    }
    client->send(rq, [&](auto, const HttpResult&) { ++calls; });
    // Without this wait the client might be gone before the request was sent, and nothing would be
    // in flight.
    ASSERT_TRUE(gate.waitForArrival());

    auto started = std::chrono::steady_clock::now();
    if (wholeContext) {
      tc.reset();
    } else {
      own.reset();
      tc->loop().runUntilIdle();
    }
    auto took = std::chrono::steady_clock::now() - started;
    // The handler is still held and could stay so for 10 seconds, so finishing within 2 shows that
    // destruction did not wait for the reply.
    EXPECT_LT(took, std::chrono::seconds(2)) << (wholeContext ? "context" : "client");
    if (tc) {
      // Only the separate client leaves a loop behind; running it a little longer gives a late
      // completion the chance to show itself.
      tc->loop().waitUntil([] { return false; }, 0.3);
      tc.reset();
    }
    EXPECT_EQ(calls.load(), 0);
    // Released only after the check, and before the server is destroyed at the end of the pass, so
    // that its handler can finish.
    gate.release();
  }
}

TEST(JsonReply, ChecksStatusThenContentTypeThenBody) {
  // The rows fix the order of the checks: a 404 with good JSON reports its status, and good JSON
  // under a type not on the list is refused before the body is parsed. Case and parameters of the
  // type do not matter, so "TEXT/HTML" and "text/html; charset=utf-8" both pass.
  struct Case {
    long status;
    std::string contentType;
    std::string body;
    long code;  // 0: decodes
  } cases[] = {
      {200, "text/html; charset=utf-8", R"({"a":1})", 0},
      {201, "TEXT/HTML", "[1]", 0},
      {404, "text/html", R"({"a":1})", UrlError::BadServerResponse},
      {199, "text/html", R"({"a":1})", UrlError::BadServerResponse},
      {200, "application/json", R"({"a":1})", UrlError::CannotDecodeContentData},
      {200, "", R"({"a":1})", UrlError::CannotDecodeContentData},
      {200, "text/html", "<html></html>", UrlError::CannotParseResponse},
      {200, "text/html", "", UrlError::CannotParseResponse},
  };
  for (const auto& c : cases) {
    HttpResponse r;
    r.status = c.status;
    if (!c.contentType.empty()) r.headers.set("Content-Type", c.contentType);
    r.body = c.body;
    JsonReply reply = decodeJsonReply(r, {"text/html"});
    // Exactly one of value and error is set.
    ASSERT_NE(reply.value.has_value(), reply.error.has_value());
    if (c.code == 0) {
      EXPECT_EQ(*reply.value, parseJson(c.body).value()) << c.body;
    } else {
      EXPECT_EQ(reply.error->domain, kUrlErrorDomain);
      EXPECT_EQ(reply.error->code, c.code) << c.status << " " << c.contentType << " " << c.body;
    }
  }
}

TEST(HttpClientHosts, HostOfAnAddress) {
  // User, password and port are dropped and the host is put in lower case; an IPv6 address keeps
  // its brackets.
  EXPECT_EQ(HttpClient::hostOf("https://User:pw@WWW.Example.COM:8080/p?q#f"), "www.example.com");
  EXPECT_EQ(HttpClient::hostOf("http://[::1]:80/"), "[::1]");
  EXPECT_EQ(HttpClient::hostOf("not an address"), "");
  EXPECT_EQ(HttpClient::hostOf(""), "");
}

TEST(HttpClientHosts, DomainRuleOfBrowsers) {
  struct Case {
    const char* host;
    const char* domain;
    bool matches;
  } cases[] = {
      {"example.com", "example.com", true},
      {"www.example.com", "example.com", true},
      {"a.b.example.com", ".example.com", true},
      {"WWW.Example.com", "example.COM", true},
      {"badexample.com", "example.com", false},
      {"example.com", "www.example.com", false},
      {"example.com.evil.net", "example.com", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "0.0.1", false},
      {"localhost", "127.0.0.1", false},
      {"[::1]", "::1", true},
      {"example.com", "", false},
      {"example.com", ".", false},
      {"", "example.com", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpClient::hostMatchesDomain(c.host, c.domain), c.matches) << c.host << " / " << c.domain;
}

TEST(Reachability, ResolvesTheHostUnlessAStatusIsForced) {
  using S = Reachability::Status;
  // A name that resolves counts as reachable via WiFi, even when it is this machine.
  EXPECT_EQ(Reachability("127.0.0.1").currentStatus(), S::ReachableViaWiFi);
  EXPECT_EQ(Reachability("localhost").currentStatus(), S::ReachableViaWiFi);
  EXPECT_EQ(Reachability("nohost.invalid").currentStatus(), S::NotReachable);
  EXPECT_EQ(Reachability("").currentStatus(), S::NotReachable);

  Reachability r("127.0.0.1");
  r.setForcedStatus(S::NotReachable);
  EXPECT_EQ(r.currentStatus(), S::NotReachable);
  EXPECT_FALSE(r.isReachable());
  r.setForcedStatus(S::ReachableViaWWAN);
  EXPECT_EQ(r.currentStatus(), S::ReachableViaWWAN);
  EXPECT_TRUE(r.isReachable());
  // Clearing the forced status brings the lookup back; the last forced value is not kept.
  r.setForcedStatus(std::nullopt);
  EXPECT_EQ(r.currentStatus(), S::ReachableViaWiFi);
}

}  // namespace
