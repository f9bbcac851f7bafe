// The client under slow and silent servers: requests in flight do not wait
// for each other, and a time-out is the whole request's, to the tenth of a
// second. Times here are wall-clock: transfers run on real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/SilentHost.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;
using qvb::test::SilentHost;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Answers late: after `seconds`, or at once when the test ends.
class LateServer {
 public:
  explicit LateServer(double seconds) : seconds_(seconds) {
    auto late = [this](const httplib::Request&, httplib::Response& res) {
      wait(seconds_);
      res.set_content("late", "text/plain");
    };
    server.server().Get("/late", late);
    server.server().Post("/late", late);
    // A byte every 200 ms: never idle, but longer than any limit here.
    server.server().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= 25 || !wait(0.2)) {
          sink.done();
          return true;
        }
        sink.write("x", 1);
        return true;
      });
    });
    server.server().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("fast", "text/plain");
    });
    server.start();
  }
  ~LateServer() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    cv_.notify_all();
    server.stop();
  }

  test::LocalHttpServer server;

 private:
  // False when the test is ending.
  bool wait(double seconds) {
    std::unique_lock lock(mutex_);
    return !cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return ending_; });
  }

  double seconds_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ending_ = false;
};

struct Timed {
  std::optional<HttpResult> result;
  double seconds = 0;
};

// Sends the request; the slot receives its result and its wall time from the
// send to the completion on the main loop.
void sendTimed(test::TestContext& tc, HttpRequest request, Timed& slot) {
  auto start = Clock::now();
  tc.ctx().httpClient().send(std::move(request), [&slot, start](auto, const HttpResult& r) {
    slot.seconds = secondsSince(start);
    slot.result = r;
  });
}

double fastLatency(test::TestContext& tc, const std::string& url) {
  Timed fast;
  HttpRequest rq;
  rq.url = url;
  sendTimed(tc, rq, fast);
  EXPECT_TRUE(tc.loop().waitUntil([&] { return fast.result.has_value(); }, 10));
  EXPECT_TRUE(fast.result && fast.result->ok());
  return fast.seconds;
}

TEST(HttpClientTiming, RequestsToASilentHostDoNotDelayAFastOne) {
  LateServer fastHost(0);
  SilentHost silent;
  ASSERT_NE(silent.port(), 0);
  test::TestContext tc;
  double quiet = 1e9;
  for (int i = 0; i < 3; ++i) quiet = std::min(quiet, fastLatency(tc, fastHost.server.url("/fast")));

  std::vector<Timed> stalled(20);
  for (auto& slot : stalled) {
    HttpRequest rq;
    rq.method = "POST";
    rq.url = silent.url("/never");
    rq.body = "x";
    rq.timeout = 30;
    sendTimed(tc, rq, slot);
  }
  double loaded = 1e9;
  for (int i = 0; i < 3; ++i) loaded = std::min(loaded, fastLatency(tc, fastHost.server.url("/fast")));
  EXPECT_LT(loaded, quiet + 0.2) << "quiet " << quiet << " s";
  for (const auto& slot : stalled) EXPECT_FALSE(slot.result.has_value());
}

TEST(HttpClientTiming, ATimeOutIsTheWholeRequestsDuration) {
  LateServer late(5);
  test::TestContext tc;
  struct Case {
    const char* method;
    const char* path;
  } cases[] = {{"POST", "/late"}, {"GET", "/late"}, {"GET", "/trickle"}};
  std::vector<Timed> slots(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    HttpRequest rq;
    rq.method = cases[i].method;
    rq.url = late.server.url(cases[i].path);
    if (rq.method == "POST") rq.body = "a=1";
    rq.timeout = 2;
    sendTimed(tc, rq, slots[i]);
  }
  ASSERT_TRUE(tc.loop().waitUntil(
      [&] {
        return std::all_of(slots.begin(), slots.end(), [](const Timed& s) { return s.result.has_value(); });
      },
      10));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].method) + " " + cases[i].path);
    ASSERT_FALSE(slots[i].result->ok());
    EXPECT_EQ(slots[i].result->error->code, UrlError::TimedOut) << slots[i].result->error->message;
    EXPECT_NEAR(slots[i].seconds, 2.0, 0.3);
  }
}

}  // namespace
