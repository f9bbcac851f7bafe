#pragma once
// A web view wrapper on a visible window, with a configuration of the
// test's choosing and a page loaded, so a test can post messages as the page
// would and read what the app did: scripts evaluated, alerts, controllers
// presented, log lines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "launch/AppDelegate.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "web/HVKWebView.h"
#include "web/HeadlessWebView.h"

namespace qvb::test {

class BridgeFixture {
 public:
  static constexpr const char* kPageUrl = "https://shop.example/index.html";

  // `prepareBundle` fills the bundle folder before the context is made.
  explicit BridgeFixture(fnd::Value config = fnd::Value::object(),
                         const std::function<void(const std::filesystem::path&)>& prepareBundle = {})
      : tc(prepareBundle) {
    AppDelegate::shared().setPlistDic(std::move(config));
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    wrapper = HVKWebView::create(window->bounds());
    root->view()->addSubview(wrapper);
    page = std::static_pointer_cast<web::HeadlessWebView>(wrapper->myWebView());
    page->simulateLoad(kPageUrl, {.title = "Page title"});
    tc.loop().runUntilIdle();
    log.clear();
  }

  // Posts as the page's main frame would, then lets queued work run.
  void post(const std::string& handler, fnd::Value body) {
    post(handler, std::move(body), page->mainFrameInfo());
  }
  // The same from another frame of the page.
  void post(const std::string& handler, fnd::Value body, web::FrameInfo frame) {
    scriptsBefore = page->evaluatedScripts().size();
    page->postMessage(handler, std::move(body), std::move(frame));
    tc.loop().runUntilIdle();
  }
  // Scripts evaluated since the last post.
  std::vector<std::string> newScripts() const {
    const auto& all = page->evaluatedScripts();
    return {all.begin() + static_cast<long>(std::min(scriptsBefore, all.size())), all.end()};
  }
  std::shared_ptr<ui::AlertController> presentedAlert() const {
    return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
  }
  const std::vector<std::shared_ptr<ui::AlertView>>& alertViews() { return tc.ctx().ui().shownAlertViews(); }
  bool nothingShown() { return !root->presentedViewController() && alertViews().empty(); }

  TestContext tc;
  LogCapture log{LogCapture::Log};
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<HVKWebView> wrapper;
  std::shared_ptr<web::HeadlessWebView> page;
  std::size_t scriptsBefore = 0;
};

}  // namespace qvb::test
