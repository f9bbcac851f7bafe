/*
 * Drives login calls from a page through to recorded replies. Construction wires the fake clients
 * to the run loop, registers the server's routes, starts it and points the API hosts at it. A test
 * then sets replies by path, triggers a call on the page and waits on the loop until the page's
 * evaluated scripts hold the answer. Server handlers and test code share the reply, body and
 * request records under one mutex.
 */
#pragma once
// A page on a wrapper whose app has the three platforms' ids, the login
// switches on and marker secrets in its configuration; the outside apps are
// scripted fakes answering through the run loop, and the platforms' servers
// one local HTTP server whose replies a test sets.

#include <map>
#include <mutex>
#include <string>

#include "bridge/BridgeFixture.h"
#include "bridge/JsLiteral.h"
#include "bridge/Replies.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/sdk/FakeClients.h"

namespace qvb::test {

inline fnd::Value loginConfig() {
  return {{"is_login", "1"},
          {"isOXSai", "1"},
          {"JsSignInWithApple", "1"},
          {"WXAppSecret", "WXSECRET-MARKER"},
          {"OXapp_id", "ox-app"},
          {"OXappMasterSecret", "MASTER-MARKER"},
          {"OXapp_secret", "OXSECRET-MARKER"},
          {"SinaRedirectURL", "https://shop.example/wb"}};
}

inline void writeLoginInfoPlist(const std::filesystem::path& dir) {
  auto type = [](const char* name, const char* scheme) {
    return fnd::Value{{"CFBundleURLName", name}, {"CFBundleURLSchemes", fnd::Value::array({scheme})}};
  };
  writeInfoPlist(
      dir, {{"CFBundleIdentifier", "com.example.shop"},
            {"CFBundleURLTypes", fnd::Value::array({type("wxId", "wx123"), type("tencentId", "tencent456"),
                                                    type("weiboId", "wb789")})}});
}

class LoginFixture {
 public:
  // Passing false for withIds writes no plist here, which gives an app without the three URL
  // types; the configuration is chosen separately.
  explicit LoginFixture(fnd::Value config = loginConfig(), bool withIds = true)
      : f(
            std::move(config), withIds ? writeLoginInfoPlist : [](const std::filesystem::path&) {}) {
    auto& loop = f.tc.loop();
    // Answers are posted rather than called directly, so a fake's reply arrives only when the loop
    // runs, after the call that asked for it has returned.
    f.tc.ctx().clients() =
        sdk::fakeClients(calls, [&loop](std::function<void()> answer) { loop.post(answer); });
    auto& routes = server.server();
    for (const char* path :
         {"/sns/oauth2/access_token", "/sns/userinfo", "/oauth2.0/me", "/2/users/show.json",
          "/req/api/server/Onekey/mobileQuery", "/index.php/app/sms/send_sms_code",
          "/index.php/app/sms/check_code", "/index.php/app/api/record"}) {
      auto handler = [this, path](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        // Parameters come out sorted by key: /sns/userinfo?openid=O&access_token=T is logged as
        // "/sns/userinfo access_token=T openid=O". The line is stored before the reply lookup, so
        // requests that end in 404 are logged too.
        std::string line = req.path;
        for (const auto& [k, v] : req.params) line += " " + k + "=" + v;
        requests.push_back(line);
        bodies[path] = req.body;
        auto it = replies.find(path);
        if (it == replies.end()) {
          res.status = 404;
          return;
        }
        res.set_content(it->second, contentType);
      };
      routes.Get(path, handler);
      routes.Post(path, handler);
    }
    server.start();
    auto& s = f.tc.ctx().settings();
    std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // One base serves all five hosts, so only the path tells the services apart.
    s.weChatApiHost = s.qqApiHost = s.weiboApiHost = s.oneKeyGatewayHost = s.authHost = base;
  }

  void reply(const std::string& path, std::string body) {
    std::lock_guard lock(mutex);
    replies[path] = std::move(body);
  }
  std::vector<std::string> requestLines() {
    std::lock_guard lock(mutex);
    return requests;
  }
  std::string bodyOf(const std::string& path) {
    // Holds the latest body only; a path not requested yet gives an empty string.
    std::lock_guard lock(mutex);
    return bodies[path];
  }

  // The parameter of the last reply to `name`, once one came (a bound wait).
  std::optional<std::string> waitReply(const std::string& name) {
    // An earlier reply to the same name already satisfies this wait, so a test expecting a second
    // one has to compare replyCount. If the bound passes without a reply, the result is empty.
    f.tc.loop().waitUntil([&] { return lastReply(name).has_value(); }, 10);
    return lastReply(name);
  }
  std::optional<std::string> lastReply(const std::string& name) const {
    return lastReplyTo(f.page->evaluatedScripts(), name);
  }
  int replyCount(const std::string& name) const { return replyCountTo(f.page->evaluatedScripts(), name); }

  BridgeFixture f;
  // Declared after f, so it does not exist yet while the context is being built.
  LogCapture trace{LogCapture::Trace};
  std::shared_ptr<sdk::CallLog> calls = std::make_shared<sdk::CallLog>();
  LocalHttpServer server;
  std::string contentType = "application/json";
  std::mutex mutex;
  std::map<std::string, std::string> replies;
  std::map<std::string, std::string> bodies;
  std::vector<std::string> requests;
};

}  // namespace qvb::test
