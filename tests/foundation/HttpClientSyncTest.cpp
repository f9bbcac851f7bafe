#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

using namespace qvb;
using namespace qvb::fnd;

namespace {

class HttpClientSyncTest : public ::testing::Test {
 protected:
  HttpClientSyncTest() {
    server.server().Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      res.set_header("X-Range-Seen", req.get_header_value("Range"));
      res.set_content("hello", "text/plain");
    });
    server.start();
  }

  // Runs `work` on a thread of its own and waits for it on the main loop.
  template <class F>
  void offMain(F work) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      work();
      loop.post([&] { done = true; });
    });
    EXPECT_TRUE(loop.waitUntil([&] { return done.load(); }, 15));
    thread.join();
  }

  VirtualRunLoop loop;  // made on the test thread: it is the main thread
  GlobalQueue queue{2};
  HttpClient client{loop, queue};
  test::LocalHttpServer server;
  std::atomic<int> hits{0};
};

TEST_F(HttpClientSyncTest, RunsOnTheCallingThreadOffTheMainThread) {
  HttpResult result;
  bool wasMain = true;
  offMain([&] {
    wasMain = loop.isMainThread();
    HttpRequest rq;
    rq.url = server.url("/hello");
    rq.headers.set("Range", "bytes=0-1");
    result = client.sendSynchronous(rq);
  });
  EXPECT_FALSE(wasMain);
  ASSERT_TRUE(result.ok()) << (result.error ? result.error->message : "");
  // The server honours the Range header it was sent.
  EXPECT_EQ(result.response->status, 206);
  EXPECT_EQ(result.response->body, "he");
  EXPECT_EQ(result.response->headers.get("X-Range-Seen"), "bytes=0-1");
  EXPECT_EQ(hits.load(), 1);
}

// Both would be held for the whole transfer: the main thread freezes, and
// the global queue's few threads starve every other background task.
TEST_F(HttpClientSyncTest, RefusedOnTheMainThreadAndTheGlobalQueueWithoutSendingAndLogs) {
  HttpRequest rq;
  rq.url = server.url("/hello");
  for (bool onQueue : {false, true}) {
    test::LogCapture logged(test::LogCapture::Log);
    HttpResult result;
    if (onQueue) {
      std::atomic<bool> done{false};
      queue.async([&] {
        result = client.sendSynchronous(rq);
        loop.post([&] { done = true; });
      });
      ASSERT_TRUE(loop.waitUntil([&] { return done.load(); }, 15));
    } else {
      result = client.sendSynchronous(rq);
    }
    EXPECT_FALSE(result.ok());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->domain, kUrlErrorDomain);
    EXPECT_EQ(result.error->code, UrlError::Unknown);
    EXPECT_EQ(hits.load(), 0);
    const auto lines = logged.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(onQueue ? "global queue" : "main thread"), std::string::npos) << lines[0];
  }
}

TEST_F(HttpClientSyncTest, ConnectionFailureIsAnError) {
  // A port that was listening and is closed again.
  std::string url = server.url("/hello");
  server.stop();
  HttpResult result;
  offMain([&] {
    HttpRequest rq;
    rq.url = url;
    rq.timeout = 5;
    result = client.sendSynchronous(rq);
  });
  EXPECT_FALSE(result.ok());
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->code, UrlError::CannotConnectToHost);
}

}  // namespace
