// Launch steps 1, 2 and 4: the local-resource protocol when "isReadResource"
// is on, the scheme "myapp", and the logo answered from the "home" image.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/AppContext.h"
#include "shell/AppDelegateLaunchFixture.h"
#include "shell/GXViewController.h"
#include "shell/PrivacyView.h"
#include "shell/SliderViewController.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/QRCodeResultController.h"
#include "web/WebViewFactory.h"

namespace qvb {
namespace {

using fnd::Value;
using test::LaunchBundle;
using test::LaunchFixture;

// Only the path; the cache is asked for the full address, with the host from the settings in front
// of it.
const std::string kLogoUrl = "/static/index/plus/plus_logo.png";

std::filesystem::path fixture(const std::string& name) {
  return test::sourceDir() / "tests/shell/fixtures" / name;
}

TEST(AppDelegateLaunchWeb, RegistersTheLocalResourceProtocolOnlyWhenSwitchedOnAndMyappAlways) {
  // Each pass makes a new launch and asks that launch's own factory, so what the first pass
  // registers should not show in the second. Off means the key is missing altogether.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    LaunchFixture launch(LaunchBundle(on ? Value{{"isReadResource", "1"}} : Value::object()));
    ASSERT_TRUE(launch.launch());
    web::WebViewFactory& factory = launch.ctx().webViewFactory();
    // Two separate registries are checked: the protocol by its name here, the schemes through
    // urlLoading() below.
    EXPECT_EQ(factory.urlProtocols().isRegistered(BaseOnRedirectRequestURLProtocol::kName), on);
    EXPECT_TRUE(factory.urlLoading().isSchemeRegistered("myapp"));
    // The main page's wrapper registers the pages' schemes when switched on.
    EXPECT_EQ(factory.urlLoading().isSchemeRegistered("http"), on);
    EXPECT_EQ(factory.urlLoading().isSchemeRegistered("https"), on);
  }
}

TEST(AppDelegateLaunchWeb, TheLogoAddressAnswersWithTheHomeImageAsPng) {
  LaunchBundle bundle;
  // The copy in the bundle is called "home.png", the name under which the launch looks for the
  // logo; the fixture's size of 30x20 identifies it again below.
  bundle.files.push_back({fixture("picture-30x20.png"), "home.png"});
  LaunchFixture launch(bundle);
  ASSERT_TRUE(launch.launch());
  auto cached = launch.ctx().webViewFactory().urlCache().cachedResponseForUrl(
      launch.ctx().settings().logoHost + kLogoUrl);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->mimeType, "image/png");
  EXPECT_EQ(cached->textEncodingName, "");
  // The cached length is signed and size() is not, hence the cast; the two must agree exactly.
  EXPECT_EQ(cached->expectedContentLength, static_cast<long long>(cached->data.size()));
  // Decoding the bytes shows that they really are a PNG picture, which the MIME type alone would
  // not prove.
  ui::ImagePtr image = ui::Image::fromData(cached->data);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format(), "png");
  EXPECT_EQ(image->pixelWidth(), 30);
  EXPECT_EQ(image->pixelHeight(), 20);
}

TEST(AppDelegateLaunchWeb, WithoutAHomeImageTheLogoIsLeftToTheNetwork) {
  LaunchFixture launch{LaunchBundle()};
  ASSERT_TRUE(launch.launch());
  // The whole cache must be empty, so an entry under some other address fails too.
  EXPECT_TRUE(launch.ctx().webViewFactory().urlCache().urls().empty());
}

// Without a tab bar the privacy statement's clause opens in the secondary
// page, with the close-style bar of the pages the container presents.
TEST(AppDelegateLaunchWeb, AClauseLinkWithoutATabBarOpensTheSecondaryPage) {
  // The clause text occurs once in the statement and only the left clause is set, so exactly one
  // link is expected.
  LaunchFixture launch(
      LaunchBundle(Value{{"is_bottom_menu", "0"},
                         {"MainUrl", "http://127.0.0.1:1/main"},
                         {"isOpenPrivacyStatement", "1"},
                         {"privacy_statement_content", "请阅读《协议》"},
                         {"privacy_statement_clause_left", "《协议》"},
                         {"privacy_statement_clause_url_left", "http://127.0.0.1:1/terms"}}));
  ASSERT_TRUE(launch.launch());
  // Runs the loop so that the statement is on screen before its links are read; the page opened by
  // the tap needs the same below.
  launch.loop().advance(1);
  SliderViewController& slider = SliderViewController::sharedSliderController();
  ASSERT_TRUE(slider.pView);
  ASSERT_EQ(slider.pView->myContentView->links().size(), 1u);
  slider.pView->myContentView->tapLink(0);
  launch.loop().advance(1);
  auto page = std::dynamic_pointer_cast<QRCodeResultController>(slider.presentedViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->beginUrl, "http://127.0.0.1:1/terms");
  EXPECT_TRUE(page->showNavView);
  EXPECT_EQ(page->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  // The maker is set through a static function and does not belong to this launch's objects, so it
  // is emptied for the tests that follow.
  GXViewController::setWebPageMaker({});
}

}  // namespace
}  // namespace qvb
