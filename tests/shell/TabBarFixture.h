/*
 * Builds everything the controller reads before the controller exists: the constructor writes the
 * bundle, opens a context on it, lets the app delegate read the configuration and installs the
 * page maker and the click recorder. A test then calls load() once, which puts the controller into
 * a window and lays it out, and only after that may it use the button and frame helpers. Pages and
 * click notifications collect in two lists that the test reads directly. The destructor takes
 * things down in the opposite direction, users of the context first.
 */
#pragma once
// The tab bar controller on a fresh context: a bundle whose configuration
// the test gives, a device profile and orientation, the controller as the
// root of a key window. Web tabs get a plain page that records what the tab
// bar gave it, so these tests see the bar and not the web container.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "launch/AppDelegate.h"
#include "shell/GXViewController.h"
#include "shell/PrimitiveTool.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Window.h"

namespace qvb::test {

// Width and height in portrait points, then the scale. On the notched profile the bar is taller
// than its buttons, 83 against 49 points in portrait.
inline constexpr const char* kPlainPhone = "375x667@2x";
inline constexpr const char* kNotchedPhone = "375x812@3x";

// A web tab's page: what the tab bar asked of it.
class RecordedWebPage : public ui::ViewController {
 public:
  explicit RecordedWebPage(std::string scene, WebTabPage page)
      : scene(std::move(scene)), settings(std::move(page)) {}
  // Not the name of this class: code that goes by className() sees a "ViewController".
  std::string className() const override { return "ViewController"; }
  std::string scene;
  WebTabPage settings;
};

// A "Tabbar" entry.
inline fnd::Value tab(std::string url, std::string function = "\"\"",
                      fnd::Value extra = fnd::Value::object()) {
  // The default function is a text of two quote characters, not an empty text. The difference
  // matters: with the quotes a web link opens as a page, with an empty text the entry gets a
  // placeholder.
  fnd::Value item{{"btn_txt", "T"},
                  {"btn_url", std::move(url)},
                  {"btn_default_pic", "icon"},
                  {"btn_selected_pic", "icon"},
                  {"btn_function", std::move(function)},
                  {"btn_nav_title", "Nav"}};
  // Runs last, so an extra key replaces a default such as "btn_nav_title" or adds a new one such
  // as "item_style".
  for (auto& [k, v] : extra.items()) item[k] = v;
  return item;
}

inline fnd::Value fourPageTabs() {
  return fnd::Value{tab("https://shop.example/a"), tab("https://shop.example/b"),
                    tab("https://shop.example/c"), tab("https://shop.example/d")};
}

// Stands outside the fixture because a nested struct with default member initialisers is rejected
// by common compilers as the default argument Options() inside its own enclosing class.
struct TabBarOptions {
  std::string profile = kPlainPhone;
  ui::InterfaceOrientation orientation = ui::InterfaceOrientation::Portrait;
};

class TabBarFixture {
 public:
  using Options = TabBarOptions;

  explicit TabBarFixture(fnd::Value config, Options options = Options())
      : loop_(std::make_shared<fnd::VirtualRunLoop>()) {
    auto bundle = dir_ / "bundle";
    std::filesystem::create_directories(bundle);
    Settings settings = TestContext::testSettings();
    // The field's initialiser has already run when the constructor body starts. It is read only
    // here, so changing it on a finished fixture does not reach the settings.
    settings.builderHost = builderHost;
    writeInfoPlist(bundle, fnd::Value{{"CFBundleIdentifier", "com.qvb.tabs"}, {"CFBundleVersion", "1"}});
    // Only fills a gap: a test that gives its own "is_bottom_menu" keeps it.
    if (!config.contains("is_bottom_menu")) config["is_bottom_menu"] = "1";
    writeConfig(bundle, config, settings);
    writeIcon(bundle / "icon.png");
    AppContext::Options o;
    o.bundleDir = bundle;
    o.dataDir = dir_ / "data";
    o.settings = settings;
    o.deviceProfile = options.profile;
    o.runLoop = loop_;
    ctx_ = std::make_unique<AppContext>(std::move(o));
    scope_ = std::make_unique<AppContext::Scope>(*ctx_);
    AppDelegate::shared().readPrimitive();
    // Set before load(), so the first layout already happens in this orientation and is not a
    // rotation.
    if (options.orientation != ui::InterfaceOrientation::Portrait)
      ctx_->ui().application().setStatusBarOrientation(options.orientation);
    // The maker is static and captures this fixture, which is why the destructor has to take it
    // out again.
    GXViewController::setWebPageMaker([this](const std::string& scene, const WebTabPage& page) {
      auto made = std::make_shared<RecordedWebPage>(scene, page);
      webPages.push_back(made);
      return made;
    });
    // The observer is registered under an empty name, so the callback itself picks out the two tab
    // notifications. They are recorded from here on, including those posted while loading.
    token_ = ctx_->notificationCenter().addObserver("", [this](const fnd::Notification& n) {
      if (n.name == "TabBarClick" || n.name == "TabBarFunctionClick") posted.push_back(n);
    });
  }

  ~TabBarFixture() {
    GXViewController::setWebPageMaker({});
    // Window and controller go while the scope and the context are still there, since their
    // teardown may use them.
    window.reset();
    tabs.reset();
    scope_.reset();
    ctx_.reset();
  }

  // Loads the controller as the key window's root and runs its first layout.
  GXViewController& load() {
    tabs = std::make_shared<GXViewController>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    // Runs the work that is due now without moving the virtual clock.
    loop_->advance(0);
    return *tabs;
  }

  // Needs load() first and an index that has a button, because tabButton() gives null otherwise.
  GXCustomButton& button(std::int64_t i) { return *tabs->tabButton(i); }
  ui::Rect frameOf(const ui::View& v) { return v.convertRectTo(v.bounds(), tabs->view().get()); }

  AppContext& ctx() { return *ctx_; }
  fnd::VirtualRunLoop& loop() { return *loop_; }

  std::string builderHost = "http://127.0.0.1:9";
  std::shared_ptr<GXViewController> tabs;
  std::shared_ptr<ui::Window> window;
  std::vector<std::shared_ptr<RecordedWebPage>> webPages;
  std::vector<fnd::Notification> posted;

 private:
  static void writeIcon(const std::filesystem::path& path) {
    std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png", path);
  }

  // Declared before the context and so destroyed after it: the bundle and data folders live in
  // this directory.
  TempDir dir_;
  std::shared_ptr<fnd::VirtualRunLoop> loop_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<AppContext::Scope> scope_;
  fnd::NotificationCenter::Token token_ = 0;
};

}  // namespace qvb::test
