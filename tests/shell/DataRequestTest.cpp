#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "services/social/UserManager.h"
#include "shell/DataRequest.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

struct Outcome {
  bool success = false;
  DataRequest::Handle handle;
  fnd::Value reply;
  fnd::HttpError error;
};

struct Seen {
  std::string method;
  std::string body;
  std::optional<std::string> cookie;
  std::string contentType;
  std::string userAgent;
};

class DataRequestTest : public ::testing::Test {
 protected:
  DataRequestTest() {
    // /reply answers with ?type=, ?status= and ?body= (defaults: text/html, 200, {"ok":1}).
    auto reply = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        seen.push_back(
            {req.method, req.body,
             req.has_header("Cookie") ? std::optional(req.get_header_value("Cookie")) : std::nullopt,
             req.get_header_value("Content-Type"), req.get_header_value("User-Agent")});
      }
      res.status = req.has_param("status") ? std::stoi(req.get_param_value("status")) : 200;
      res.set_content(req.has_param("body") ? req.get_param_value("body") : R"({"ok":1})",
                      req.has_param("type") ? req.get_param_value("type").c_str() : "text/html");
    };
    server.server().Get("/reply", reply);
    server.server().Post("/reply", reply);
    server.start();
  }

  // Runs the request and the loop until a block has run; checks that exactly
  // one block ran, on the main loop's thread.
  Outcome run(const std::function<void(DataRequest&, DataRequest::Success, DataRequest::Failure)>& call) {
    std::optional<Outcome> got;
    int calls = 0;
    auto testThread = std::this_thread::get_id();
    auto onMain = [&] {
      EXPECT_TRUE(tc.loop().isMainThread());
      EXPECT_EQ(std::this_thread::get_id(), testThread);
      ++calls;
    };
    DataRequest request;
    call(
        request,
        [&](DataRequest::Handle h, const fnd::Value& v) {
          onMain();
          got = Outcome{true, h, v, {}};
        },
        [&](DataRequest::Handle h, const fnd::HttpError& e) {
          onMain();
          got = Outcome{false, h, nullptr, e};
        });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 15));
    tc.loop().runUntilIdle();
    EXPECT_EQ(calls, 1);
    return got.value_or(Outcome{});
  }
  Outcome get(const std::string& url) {
    return run([&](DataRequest& r, auto s, auto f) { r.getForUrl(url, s, f); });
  }
  Outcome post(const std::string& url, const fnd::Value& dic = nullptr) {
    return run([&](DataRequest& r, auto s, auto f) { r.PostForUrl(url, dic, s, f); });
  }
  std::vector<Seen> requests() {
    std::lock_guard lock(mutex);
    return seen;
  }

  test::LocalHttpServer server;
  test::TestContext tc;
  std::mutex mutex;
  std::vector<Seen> seen;
};

TEST_F(DataRequestTest, EachMethodAcceptsItsOwnContentTypes) {
  struct Case {
    const char* method;
    const char* type;
    bool accepted;
  } cases[] = {
      {"GET", "text/html", true},         {"GET", "text/html%3B%20charset%3Dutf-8", true},
      {"GET", "application/json", false}, {"GET", "text/plain", false},
      {"POST", "application/json", true}, {"POST", "text/json", true},
      {"POST", "text/plain", true},       {"POST", "text/html", true},
      {"POST", "application/xml", false},
  };
  for (const auto& c : cases) {
    std::string url = server.url(std::string("/reply?type=") + c.type);
    Outcome o = std::string(c.method) == "GET" ? get(url) : post(url);
    EXPECT_EQ(o.success, c.accepted) << c.method << " " << c.type << ": " << o.error.message;
    EXPECT_NE(o.handle, nullptr);
    if (c.accepted) {
      EXPECT_EQ(o.reply, (fnd::Value{{"ok", 1}}));
    } else {
      EXPECT_EQ(o.error.domain, fnd::kUrlErrorDomain);
      EXPECT_EQ(o.error.code, fnd::UrlError::CannotDecodeContentData);
    }
  }
}

TEST_F(DataRequestTest, BadStatusesBodiesAndTransportsFail) {
  int closedPort;
  {
    test::LocalHttpServer gone;
    gone.start();
    closedPort = gone.port();
  }
  struct Case {
    const char* method;
    std::string url;
    long code;
  } cases[] = {
      {"GET", server.url("/reply?status=500"), fnd::UrlError::BadServerResponse},
      {"POST", server.url("/reply?status=404&type=application/json"), fnd::UrlError::BadServerResponse},
      {"GET", server.url("/reply?body=%3Chtml%3E"), fnd::UrlError::CannotParseResponse},
      {"POST", server.url("/reply?body=plain&type=text/plain"), fnd::UrlError::CannotParseResponse},
      {"GET", "http://127.0.0.1:" + std::to_string(closedPort) + "/", fnd::UrlError::CannotConnectToHost},
  };
  for (const auto& c : cases) {
    Outcome o = std::string(c.method) == "GET" ? get(c.url) : post(c.url);
    EXPECT_FALSE(o.success) << c.url;
    EXPECT_NE(o.handle, nullptr) << c.url;
    EXPECT_EQ(o.error.code, c.code) << c.url << ": " << o.error.message;
  }
}

TEST_F(DataRequestTest, PostSendsNestedFieldsAsAnOrderedForm) {
  fnd::Value fields = {
      {"b", "x y&z=1+2/?"}, {"a", {{"d", 1.5}, {"c", {1, "二"}}}}, {"e", {{{"f", true}}}},
      {"g", nullptr},       {"h", fnd::Value::object()},
  };
  Outcome o = post(server.url("/reply"), fields);
  EXPECT_TRUE(o.success) << o.error.message;
  auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(
      seen[0].body,
      "a%5Bc%5D%5B%5D=1&a%5Bc%5D%5B%5D=%E4%BA%8C&a%5Bd%5D=1.5&b=x%20y%26z%3D1%2B2%2F%3F&e%5B%5D%5Bf%5D=1&g");
  EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].userAgent, tc.ctx().httpClient().defaultUserAgent());
}

TEST_F(DataRequestTest, PostWithoutFieldsSendsAnEmptyBodyAndRejectsNonDictionaries) {
  EXPECT_TRUE(post(server.url("/reply")).success);
  EXPECT_EQ(requests().at(0).body, "");

  Outcome o = post(server.url("/reply"), fnd::Value::array({1, 2}));
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.handle, nullptr);
  EXPECT_EQ(o.error.code, fnd::UrlError::Unknown);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(DataRequestTest, UserCookieGoesOnlyWithGetsToTheHostItBelongsTo) {
  struct Case {
    const char* cookie;
    std::optional<std::string> domain;  // nullopt: set without a domain
    const char* host;
    const char* method;
    std::optional<std::string> expected;
  } cases[] = {
      {"u=1;v=2;", "127.0.0.1", "127.0.0.1", "GET", "u=1;v=2;"},
      {"u=1;", "127.0.0.1", "localhost", "GET", std::nullopt},
      {"u=1;", ".localhost", "localhost", "GET", "u=1;"},
      {"u=1;", "localhost", "127.0.0.1", "GET", std::nullopt},
      {"", "127.0.0.1", "127.0.0.1", "GET", std::nullopt},
      {"u=1;", std::nullopt, "127.0.0.1", "GET", std::nullopt},
      {"u=1;", "127.0.0.1", "127.0.0.1", "POST", std::nullopt},
  };
  for (const auto& c : cases) {
    auto& user = UserManager::shareInstance();
    if (c.domain)
      user.setCookieString(c.cookie, *c.domain);
    else
      user.setCookieString(c.cookie);
    std::size_t before = requests().size();
    std::string url = server.url("/reply?type=text/html", c.host);
    Outcome o = std::string(c.method) == "GET" ? get(url) : post(url);
    EXPECT_TRUE(o.success) << o.error.message;
    auto seen = requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().cookie, c.expected)
        << c.method << " " << c.host << " cookie for " << c.domain.value_or("(none)");
  }
}

// The client's own store sends its cookies itself; the user state adds only
// the others, so no cookie goes twice.
TEST_F(DataRequestTest, AGetSendsEachCookieOnce) {
  ASSERT_TRUE(tc.ctx().httpClient().cookieStorage().setCookie({"127.0.0.1", "/", "sid", "jar"}));
  UserManager::shareInstance().setCookies(
      {{"sid", "jar", "127.0.0.1", "/"}, {"u", "1", "127.0.0.1", "/"}, {"sid", "theirs", "localhost", "/"}});
  ASSERT_TRUE(get(server.url("/reply?type=text/html")).success);
  auto seen = requests();
  ASSERT_FALSE(seen.empty());
  ASSERT_TRUE(seen.back().cookie);
  const std::string& header = *seen.back().cookie;
  EXPECT_EQ(header.find("sid="), header.rfind("sid=")) << header;
  EXPECT_NE(header.find("sid=jar"), std::string::npos) << header;
  EXPECT_NE(header.find("u=1"), std::string::npos) << header;
  EXPECT_EQ(header.find("theirs"), std::string::npos) << header;
}

TEST_F(DataRequestTest, NoNetworkFailsOnTheMainQueueWithoutSending) {
  DataRequest request;
  EXPECT_TRUE(request.isExistenceNetwork());
  tc.ctx().reachability().setForcedStatus(fnd::Reachability::Status::ReachableViaWWAN);
  EXPECT_TRUE(request.isExistenceNetwork());
  tc.ctx().reachability().setForcedStatus(fnd::Reachability::Status::NotReachable);
  EXPECT_FALSE(request.isExistenceNetwork());

  for (bool isGet : {true, false}) {
    Outcome o = isGet ? get(server.url("/reply")) : post(server.url("/reply"), {{"a", 1}});
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.handle, nullptr);
    EXPECT_EQ(o.error.domain, "NetWorkWrong");
    EXPECT_EQ(o.error.code, -1);
    EXPECT_EQ(o.error.message, "网络已断开");
  }
  EXPECT_TRUE(requests().empty());
}

}  // namespace
