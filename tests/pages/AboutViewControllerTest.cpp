// The About page: icon, name with version and build from the bundle, the
// bar's colour by "is_nav_menu", leaving by dismissal or pop, and the bar's
// height and back-button inset as the status bar turns.

#include <gtest/gtest.h>

#include <fstream>

#include "pages/AboutViewController.h"
#include "pages/ColorFromHexText.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace qvb::test {
namespace {

struct AboutFixture {
  explicit AboutFixture(fnd::Value config, std::string profile = "375x667@2x")
      : tc(
            [&](const std::filesystem::path& bundle) {
              writeConfig(bundle, config);
              writeInfoPlist(bundle,
                             {{"CFBundleDisplayName", "Shop"},
                              {"CFBundleShortVersionString", "2.3"},
                              {"CFBundleIcons",
                               {{"CFBundlePrimaryIcon", {{"CFBundleIconFiles", {"Icon40", "Icon60"}}}}}}});
              auto png = ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 200))->pngData();
              std::ofstream(bundle / "Icon60.png", std::ios::binary)
                  .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            },
            TestContext::testSettings(), {}, 4, std::move(profile)) {
    window->makeKeyAndVisible();
  }
  TestContext tc;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
};

TEST(AboutPage, ShowsIconNameVersionAndBuildUnderTheConfiguredBar) {
  AboutFixture f({{"is_nav_menu", "1"},
                  {"NavBarBgColor", "0x112233"},
                  {"StatusBarColor", "0xFF0000"},
                  {"NavBarAlpha", "0.5"},
                  {"NavBarTitleColor", "0x00FF00"},
                  {"buildVersion", "build 77"}});
  auto page = std::make_shared<AboutViewController>();
  f.window->setRootViewController(page);
  f.tc.loop().advance(0);
  EXPECT_EQ(page->appNameLabel()->text(), "Shop V2.3");
  EXPECT_EQ(page->buildLabel()->text(), "build 77");
  ASSERT_TRUE(page->appIcon()->image());
  EXPECT_EQ(page->appIcon()->image()->path().filename(), "Icon60.png");
  EXPECT_EQ(page->appIcon()->cornerRadius(), 8);
  EXPECT_EQ(page->navView()->backgroundColor(), colorFromHexText("0x112233", 0.5));
  EXPECT_EQ(page->titleLabel()->textColor(), colorFromHexText("0x00FF00"));
  // No "BackBtn" image: the button has none.
  EXPECT_FALSE(page->backBtn()->imageForState(ui::ControlState::Normal));
  EXPECT_EQ(page->navBarH().constant(), 20 + 44);
  EXPECT_EQ(page->navView()->frame().height(), 64);
}

TEST(AboutPage, WithoutTheNavMenuTheBarTakesTheStatusBarColourAndMissingKeysAreClear) {
  AboutFixture f({{"StatusBarColor", "0xFF0000"}, {"NavBarBgColor", "0x112233"}, {"NavBarAlpha", 1}});
  auto page = std::make_shared<AboutViewController>();
  f.window->setRootViewController(page);
  EXPECT_EQ(page->navView()->backgroundColor(), colorFromHexText("0xFF0000"));
  EXPECT_EQ(page->titleLabel()->textColor(), ui::Color::clear());
  EXPECT_EQ(page->buildLabel()->text(), "");
}

TEST(AboutPage, BackDismissesAPresentedPageAndPopsAPushedOne) {
  AboutFixture f(fnd::Value::object());
  auto root = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  f.window->setRootViewController(nav);
  f.tc.loop().advance(0);

  auto presented = std::make_shared<AboutViewController>();
  presented->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  nav->presentViewController(presented, true);
  f.tc.loop().advance(1);
  ASSERT_EQ(nav->presentedViewController(), presented);
  presented->backBtn()->sendActions(ui::ControlEvent::TouchUpInside);
  f.tc.loop().advance(1);
  EXPECT_FALSE(nav->presentedViewController());

  auto pushed = std::make_shared<AboutViewController>();
  nav->pushViewController(pushed, false);
  f.tc.loop().advance(0);
  pushed->backBtn()->sendActions(ui::ControlEvent::TouchUpInside);
  f.tc.loop().advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST(AboutPage, TheBarFollowsTheStatusBarOrientation) {
  using O = ui::InterfaceOrientation;
  // Before each turn the bar is 50 and the inset 7, so "unchanged" shows.
  struct Case {
    const char* profile;
    O from, to;
    double bar, left;
  };
  const Case cases[] = {
      {"375x812@3x", O::Portrait, O::LandscapeLeft, 44, 25},
      {"375x812@3x", O::Portrait, O::LandscapeRight, 44, 25},
      {"375x812@3x", O::LandscapeLeft, O::Portrait, 88, 0},
      {"375x667@2x", O::Portrait, O::LandscapeLeft, 44, 7},
      {"375x667@2x", O::LandscapeRight, O::Portrait, 64, 7},
      {"375x812@3x", O::Portrait, O::PortraitUpsideDown, 50, 7},
      {"375x667@2x", O::Portrait, O::PortraitUpsideDown, 50, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " to " + ui::orientationName(c.to));
    AboutFixture f(fnd::Value::object(), c.profile);
    auto page = std::make_shared<AboutViewController>();
    f.window->setRootViewController(page);
    ui::Application::shared().setStatusBarOrientation(c.from);
    page->navBarH().setConstant(50);
    page->leftBtnL().setConstant(7);
    ui::Application::shared().setStatusBarOrientation(c.to);
    EXPECT_EQ(page->navBarH().constant(), c.bar);
    EXPECT_EQ(page->leftBtnL().constant(), c.left);
    f.tc.loop().advance(0);
    f.window->layoutIfNeeded();
    EXPECT_EQ(page->backBtn()->frame().x(), c.left);
    EXPECT_EQ(page->navView()->frame().height(), c.bar);
  }
}

}  // namespace
}  // namespace qvb::test
