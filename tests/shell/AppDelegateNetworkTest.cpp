// The launch's requests against a real server on 127.0.0.1: the filter list
// and the face cloud token.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "foundation/Files.h"
#include "services/face/NetAccessModel.h"
#include "shell/AppDelegateLaunchFixture.h"
#include "support/LocalHttpServer.h"

namespace qvb::test {
namespace {

using fnd::Value;

// Serves the filter-list endpoint with version "7" and the list itself.
struct FilterListServer {
  LocalHttpServer http;
  std::atomic<int> posts{0}, downloads{0};
  std::string listText = "||ads.example^\n! 过滤\n";
  std::string query;
  int listStatus = 200;
  // The endpoint's reply; null: the usual one, version 7 at /list.txt.
  Value reply;

  FilterListServer() {
    http.server().Post("/index.php", [this](const httplib::Request& req, httplib::Response& res) {
      query = req.get_param_value("g") + "," + req.get_param_value("m") + "," + req.get_param_value("a");
      Value usual = {{"code", 200}, {"data", {{"vno", 7}, {"url", http.url("/list.txt")}}}};
      res.set_content((reply.is_null() ? usual : reply).dump(), "application/json");
      ++posts;
    });
    http.server().Get("/list.txt", [this](const httplib::Request&, httplib::Response& res) {
      res.status = listStatus;
      res.set_content(listText, "text/plain");
      ++downloads;
    });
    http.start();
  }

  Settings settings() {
    Settings s = LaunchFixture::launchSettings();
    s.builderHost = "http://127.0.0.1:" + std::to_string(http.port());
    return s;
  }
};

// Waits for work on other threads that posts nothing back to the main loop.
bool eventually(fnd::VirtualRunLoop& loop, const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i)
    if (loop.waitUntil(done, 0.05)) return true;
  return false;
}

std::filesystem::path listFile(AppContext& ctx) {
  return ctx.sandbox().documents() / "easylistchina+easylist.txt";
}

TEST(AppDelegateFilterList, NewVersionIsDownloadedToDocumentsAndRemembered) {
  FilterListServer server;
  LaunchFixture f({Value::object()}, server.settings());
  f.app().getADHost();
  ASSERT_TRUE(
      eventually(f.loop(), [&] { return f.ctx().userDefaults().objectForKey("vnoNum").has_value(); }));
  EXPECT_EQ(server.query, "port,unionadvblock,fileget");
  EXPECT_EQ(server.downloads, 1);
  EXPECT_EQ(fnd::readFile(listFile(f.ctx())), server.listText);
  EXPECT_EQ(f.ctx().userDefaults().objectForKey("vnoNum"), Value("7"));
}

TEST(AppDelegateFilterList, UnchangedVersionDownloadsNothing) {
  FilterListServer server;
  LaunchFixture f({Value::object()}, server.settings());
  f.ctx().userDefaults().setObject("vnoNum", "7");
  f.app().getADHost();
  ASSERT_TRUE(eventually(f.loop(), [&] { return server.posts == 1; }));
  // Let the reply arrive and anything it started reach the server.
  f.loop().waitUntil([] { return false; }, 0.5);
  EXPECT_EQ(server.downloads, 0);
  EXPECT_FALSE(std::filesystem::exists(listFile(f.ctx())));
}

// A failed download, or bytes that are not UTF-8 and so no list, write
// nothing; the version stays, so the next launch tries again.
TEST(AppDelegateFilterList, FailedOrNonUtf8DownloadKeepsTheOlderList) {
  struct Case {
    int status;
    std::string text;
  };
  for (const Case& c : {Case{404, "||ads.example^\n"}, Case{200, "||ads.example^\n\xff\xfe broken\n"}}) {
    FilterListServer server;
    server.listStatus = c.status;
    server.listText = c.text;
    LaunchFixture f({Value::object()}, server.settings());
    f.ctx().userDefaults().setObject("vnoNum", "6");
    ASSERT_TRUE(fnd::writeFileAtomic(listFile(f.ctx()), "old list"));
    f.app().getADHost();
    ASSERT_TRUE(eventually(f.loop(), [&] { return server.downloads == 1; }));
    f.loop().waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(fnd::readFile(listFile(f.ctx())), "old list") << c.status;
    EXPECT_EQ(f.ctx().userDefaults().stringForKey("vnoNum"), "6") << c.status;
  }
}

TEST(AppDelegateFilterList, ReplyWithoutCode200OrDataKeepsTheOlderList) {
  for (Value reply : {
           Value{{"code", 500}, {"data", {{"vno", 7}, {"url", "LIST"}}}},
           Value{{"data", {{"vno", 7}, {"url", "LIST"}}}},
           Value{{"code", 200}},
           Value{{"code", 200}, {"data", nullptr}},
           Value{{"code", 200}, {"data", "LIST"}},
       }) {
    FilterListServer server;
    std::string text = reply.dump();
    for (auto at = text.find("LIST"); at != std::string::npos; at = text.find("LIST"))
      text.replace(at, 4, server.http.url("/list.txt"));
    server.reply = *fnd::parseJson(text);
    LaunchFixture f({Value::object()}, server.settings());
    ASSERT_TRUE(fnd::writeFileAtomic(listFile(f.ctx()), "old list"));
    f.app().getADHost();
    ASSERT_TRUE(eventually(f.loop(), [&] { return server.posts == 1; })) << text;
    f.loop().waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(server.downloads, 0) << text;
    EXPECT_EQ(fnd::readFile(listFile(f.ctx())), "old list") << text;
    EXPECT_FALSE(f.ctx().userDefaults().objectForKey("vnoNum")) << text;
  }
}

TEST(AppDelegateFaceToken, LaunchPostsTheClientCredentialsAndKeepsTheToken) {
  LocalHttpServer http;
  std::mutex mutex;
  httplib::Params fields;
  http.server().Post("/oauth/2.0/token", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    fields = req.params;
    res.set_content(R"({"access_token":"tok-1","expires_in":2592000})", "application/json");
  });
  http.start();
  Settings settings = LaunchFixture::launchSettings();
  settings.faceCloudHost = "http://127.0.0.1:" + std::to_string(http.port());

  LogCapture logged(LogCapture::Log);
  LaunchFixture f({Value{{"isFaceLiveness", "1"},
                         {"baidu_face_api_key", "face-ak"},
                         {"baidu_face_secret_key", "face-secret-42"}}},
                  settings);
  f.launch();
  NetAccessModel& model = NetAccessModel::sharedInstance();
  ASSERT_TRUE(f.loop().waitUntil([&] { return model.accessToken().has_value(); }));
  EXPECT_EQ(model.accessToken(), "tok-1");
  {
    std::lock_guard lock(mutex);
    using Fields = std::multimap<std::string, std::string>;
    Fields expected = {
        {"grant_type", "client_credentials"}, {"client_id", "face-ak"}, {"client_secret", "face-secret-42"}};
    EXPECT_EQ(Fields(fields.begin(), fields.end()), expected);
  }
  for (const auto& line : logged.lines()) EXPECT_EQ(line.find("face-secret-42"), std::string::npos) << line;
  EXPECT_EQ(f.log().text().find("face-secret-42"), std::string::npos);
}

TEST(AppDelegateFaceToken, FailedRequestLeavesNoTokenAndLogsNoSecret) {
  LocalHttpServer http;
  http.server().Post("/oauth/2.0/token", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 401;
    res.set_content(R"({"error":"invalid_client","error_description":"face-secret-42"})", "application/json");
  });
  http.start();
  Settings settings = LaunchFixture::launchSettings();
  settings.faceCloudHost = "http://127.0.0.1:" + std::to_string(http.port());
  LogCapture logged(LogCapture::Log);
  LaunchFixture f({Value::object()}, settings);
  NetAccessModel::sharedInstance().getAccessTokenWithAK("face-ak", "face-secret-42");
  ASSERT_TRUE(f.loop().waitUntil([&] { return logged.contains("face cloud token failed"); }));
  EXPECT_FALSE(NetAccessModel::sharedInstance().accessToken());
  for (const auto& line : logged.lines()) EXPECT_EQ(line.find("face-secret-42"), std::string::npos) << line;
}

// A global queue of one thread held shut while the launch runs: the social
// registration waits for it; the launch's requests hold no worker of it.
class HeldQueue {
 public:
  explicit HeldQueue(fnd::GlobalQueue& queue) {
    auto running = std::make_shared<std::promise<void>>();
    auto started = running->get_future();
    queue.async([opened = opened_, running] {
      running->set_value();
      opened.wait();
    });
    started.wait();
  }
  ~HeldQueue() { open(); }
  void open() {
    if (!open_.exchange(true)) release_.set_value();
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> opened_ = release_.get_future().share();
  std::atomic<bool> open_{false};
};

struct LaunchServer {
  LocalHttpServer http;
  std::mutex mutex;
  // Each request as it arrives.
  std::vector<std::string> arrivals;

  LaunchServer() {
    auto note = [this](const std::string& what) {
      std::lock_guard lock(mutex);
      arrivals.push_back(what);
    };
    http.server().Post("/index.php", [note](const httplib::Request&, httplib::Response& res) {
      note("filter list");
      res.set_content(R"({"code":201})", "application/json");
    });
    http.server().Post("/oauth/2.0/token", [note](const httplib::Request&, httplib::Response& res) {
      note("face token");
      res.set_content(R"({"access_token":"tok"})", "application/json");
    });
    http.start();
  }
  Settings settings() {
    Settings s = LaunchFixture::launchSettings();
    s.builderHost = s.faceCloudHost = "http://127.0.0.1:" + std::to_string(http.port());
    return s;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return arrivals;
  }
};

const Value kFaceOn = {
    {"isFaceLiveness", "1"}, {"baidu_face_api_key", "ak"}, {"baidu_face_secret_key", "sk"}};

TEST(AppDelegateLaunchNetwork, RequestsNeedNoWorkerOfTheGlobalQueueAndStartInLaunchOrder) {
  LaunchServer server;
  LogCapture traced(LogCapture::Trace);
  LaunchFixture f({kFaceOn}, server.settings(), {}, 1);
  HeldQueue held(f.ctx().globalQueue());
  f.launch();
  ASSERT_TRUE(eventually(f.loop(), [&] { return server.seen().size() == 2; }));
  EXPECT_EQ(f.log().text().find("wechat register"), std::string::npos) << "the held queue ran";
  // Launch order is the order the transfers start: once started, two
  // connections may reach the server either way round.
  std::vector<std::string> started;
  for (const auto& line : traced.lines()) {
    if (line.rfind("request POST ", 0) != 0) continue;
    if (line.find("/index.php") != std::string::npos) started.emplace_back("filter list");
    if (line.find("/oauth/2.0/token") != std::string::npos) started.emplace_back("face token");
  }
  EXPECT_EQ(started, (std::vector<std::string>{"filter list", "face token"}));
  held.open();
  EXPECT_TRUE(
      eventually(f.loop(), [&] { return f.log().text().find("wechat register") != std::string::npos; }));
}

// The reachability test holds no worker: with every worker of the global
// queue busy, the no-network failure still comes.
TEST(AppDelegateLaunchNetwork, TheNoNetworkAnswerNeedsNoWorkerOfTheGlobalQueue) {
  LaunchServer server;
  LogCapture logged(LogCapture::Log);
  LaunchFixture f({kFaceOn}, server.settings(), {}, 1);
  f.ctx().reachability().setForcedStatus(fnd::Reachability::Status::NotReachable);
  HeldQueue held(f.ctx().globalQueue());
  f.launch();
  ASSERT_TRUE(
      f.loop().waitUntil([&] { return logged.contains("face cloud token failed: NetWorkWrong -1"); }));
  EXPECT_TRUE(server.seen().empty());
}

}  // namespace
}  // namespace qvb::test
