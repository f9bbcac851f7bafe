#pragma once
// The home page on a fresh context against a server on 127.0.0.1: the
// bundle's configuration points "nativeMainApiUrl" at the server's "/home/*",
// the launch's native-page host is installed, and the page is the root of a
// navigation controller in a key window (or pushed over another page).

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "launch/AppDelegateNativePages.h"
#include "pages/MainViewController.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace qvb::test {

class HomePageFixture {
 public:
  explicit HomePageFixture(fnd::Value config = fnd::Value::object(), std::string profile = "375x667@2x")
      : profile_(std::move(profile)) {
    server.server().Get(R"(/home/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        paths.push_back(req.path);
      }
      // A slow reply, for overlapping fetches.
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.exchange(0)));
      res.status = status;
      std::lock_guard lock(mutex_);
      res.set_content(body, contentType);
    });
    server.start();
    config_ = std::move(config);
    if (!config_.contains("nativeMainApiUrl"))
      config_["nativeMainApiUrl"] = "http://127.0.0.1:" + std::to_string(server.port()) + "/home/*";
  }

  // The server's handlers use the members below: it stops first.
  ~HomePageFixture() {
    server.stop();
    page.reset();
    nav.reset();
    window.reset();
    tc.reset();
  }
  HomePageFixture(const HomePageFixture&) = delete;
  HomePageFixture& operator=(const HomePageFixture&) = delete;

  // Makes the context and the page; `pushed`: over another root page.
  MainViewController& open(const std::string& param = "p1", bool pushed = false, bool keepData = false) {
    page.reset();
    nav.reset();
    window.reset();
    tc.reset();
    tc = std::make_unique<TestContext>(
        [this](const std::filesystem::path& bundle) { writeConfig(bundle, config_); },
        TestContext::testSettings(), keepData ? dataDir() : std::filesystem::path(), 4, profile_);
    installNativePageHost(tc->ctx(), 1, 1);
    page = std::make_shared<MainViewController>();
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

  void reply(std::string text, int code = 200, std::string type = "text/html") {
    std::lock_guard lock(mutex_);
    body = std::move(text);
    status = code;
    contentType = std::move(type);
  }
  // Runs the loop until the page has applied `n` fetches' outcomes.
  bool settle(int n = 1) {
    return tc->loop().waitUntil([&] { return log.count("MainViewController: applied") >= n; });
  }
  std::filesystem::path dataDir() {
    if (keptData_.empty()) keptData_ = dir_.path() / "data";
    return keptData_;
  }
  std::filesystem::path cacheFile() { return tc->ctx().sandbox().documents() / "mainData.plist"; }
  std::vector<std::string> requested() {
    std::lock_guard lock(mutex_);
    return paths;
  }

  LocalHttpServer server;
  LogCapture log{LogCapture::Log};
  LogCapture traces{LogCapture::Trace};
  std::unique_ptr<TestContext> tc;
  std::shared_ptr<MainViewController> page;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
  std::atomic<int> delayMs{0};

 private:
  std::string profile_;
  fnd::Value config_;
  TempDir dir_;
  std::filesystem::path keptData_;
  std::mutex mutex_;
  std::string body = "{}";
  int status = 200;
  std::string contentType = "text/html";
  std::vector<std::string> paths;
};

}  // namespace qvb::test
