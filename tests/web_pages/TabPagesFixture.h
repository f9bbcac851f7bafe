#pragma once
// A tab bar of web pages as the launch makes it: the tab bar controller on
// a key window, each web tab's page a page controller from the launch's
// maker, on a fresh context with a virtual run loop.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "launch/AppDelegate.h"
#include "shell/GXViewController.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "web_pages/PageFixture.h"

namespace qvb::test {

class TabPages {
 public:
  explicit TabPages(Value config, std::string profile = kPlain,
                    const std::function<void(const std::filesystem::path&)>& addFiles = {})
      : page_(withTabBar(std::move(config)), std::move(profile), addFiles) {
    AppDelegate::shared().readPrimitive();
    GXViewController::setWebPageMaker(AppDelegate::tabPageMaker());
    tabs = std::make_shared<GXViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    page_.loop().advance(0);
  }
  ~TabPages() {
    GXViewController::setWebPageMaker({});
    window.reset();
    tabs.reset();
  }

  // The web page at the root of tab `index`, loaded and laid out.
  std::shared_ptr<ViewController> page(std::size_t index) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(index));
    auto vc = std::dynamic_pointer_cast<ViewController>(nav ? nav->viewControllers().at(0)
                                                            : tabs->viewControllers().at(index));
    if (vc) vc->view()->layoutIfNeeded();
    return vc;
  }
  ui::View& bar() { return *tabs->tabBarView; }

  AppContext& ctx() { return page_.ctx(); }
  fnd::VirtualRunLoop& loop() { return page_.loop(); }

  std::shared_ptr<GXViewController> tabs;
  std::shared_ptr<ui::Window> window;

 private:
  static Value withTabBar(Value config) {
    if (!config.contains("is_bottom_menu")) config["is_bottom_menu"] = "1";
    if (!config.contains("Tabbar"))
      config["Tabbar"] = Value::array({Value{{"btn_txt", "A"}, {"btn_url", "http://127.0.0.1/a"}},
                                       Value{{"btn_txt", "B"}, {"btn_url", "http://127.0.0.1/b"}}});
    return config;
  }

  Page page_;
};

}  // namespace qvb::test
