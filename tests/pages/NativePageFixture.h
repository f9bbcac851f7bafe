#pragma once
// A native page on a fresh context against a server on 127.0.0.1: replies
// are given per request target ("/list?cid=12&p=1"; anything else answers
// 404), "{port}" in the configuration stands for the server's port, the
// launch's native-page host is installed, and the page is the root of a
// navigation controller in a key window (or pushed over another page).

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "launch/AppDelegateNativePages.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace qvb::test {

// Replies whose "list" is no list, or missing: none may replace a page's
// kept copy.
inline constexpr const char* kNotAListShapes[] = {R"({"list":"x"})", R"({"list":-1})", R"({"list":{}})",
                                                  R"({"code":500})"};

template <class Page>
class NativePageFixture {
 public:
  explicit NativePageFixture(fnd::Value config = fnd::Value::object(), std::string profile = "375x667@2x")
      : profile_(std::move(profile)), config_(std::move(config)) {
    server.server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::string target = req.target;
      int delay = 0;
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
        auto slow = delays_.find(target);
        if (slow != delays_.end()) delay = slow->second;
      }
      // A slow reply, for overlapping fetches.
      if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      std::lock_guard lock(mutex_);
      auto it = replies_.find(target);
      if (it == replies_.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.second;
      res.set_content(it->second.first, "text/html");
    });
    server.start();
    for (auto& [key, value] : config_.items())
      if (value.is_string()) {
        std::string text = value;
        for (auto at = text.find("{port}"); at != std::string::npos; at = text.find("{port}"))
          text.replace(at, 6, std::to_string(server.port()));
        value = text;
      }
  }

  // The server's handlers use the members below: it stops first.
  ~NativePageFixture() {
    server.stop();
    page.reset();
    nav.reset();
    window.reset();
    tc.reset();
  }
  NativePageFixture(const NativePageFixture&) = delete;
  NativePageFixture& operator=(const NativePageFixture&) = delete;

  // Makes the context (keeping Documents across calls with `keepData`) and
  // the page; `pushed`: over another root page.
  Page& open(const std::string& param = "", bool pushed = false, bool keepData = false) {
    page.reset();
    nav.reset();
    window.reset();
    tc.reset();
    tc = std::make_unique<TestContext>(
        [this](const std::filesystem::path& bundle) { writeConfig(bundle, config_); },
        TestContext::testSettings(), keepData ? dataDir() : std::filesystem::path(), 4, profile_);
    installNativePageHost(tc->ctx(), 1, 1);
    page = std::make_shared<Page>();
    page->setParam(param);
    window = std::make_shared<ui::Window>();
    if (pushed) {
      nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
      window->setRootViewController(nav);
      window->makeKeyAndVisible();
      nav->pushViewController(page, false);
    } else {
      nav = std::make_shared<ui::NavigationController>(page);
      window->setRootViewController(nav);
      window->makeKeyAndVisible();
    }
    tc->loop().advance(0);
    return *page;
  }

  void reply(const std::string& target, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    replies_[target] = {std::move(body), status};
  }
  void delay(const std::string& target, int ms) {
    std::lock_guard lock(mutex_);
    delays_[target] = ms;
  }
  // Runs the loop until `text` has been logged `n` times in all.
  bool settle(std::string_view text, int n = 1) {
    return tc->loop().waitUntil([&] { return log.count(text) >= n; });
  }
  std::vector<std::string> requested() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  std::filesystem::path dataDir() {
    if (keptData_.empty()) keptData_ = dir_.path() / "data";
    return keptData_;
  }

  LocalHttpServer server;
  LogCapture log{LogCapture::Log};
  LogCapture traces{LogCapture::Trace};
  std::unique_ptr<TestContext> tc;
  std::shared_ptr<Page> page;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;

 private:
  std::string profile_;
  fnd::Value config_;
  TempDir dir_;
  std::filesystem::path keptData_;
  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, int>> replies_;
  std::map<std::string, int> delays_;
  std::vector<std::string> targets_;
};

}  // namespace qvb::test
