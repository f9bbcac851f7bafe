// Launch steps 1, 2 and 4: the local-resource protocol when "isReadResource"
// is on, the scheme "myapp", and the logo answered from the "home" image.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/AppContext.h"
#include "shell/AppDelegateLaunchFixture.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/WebViewFactory.h"

namespace qvb {
namespace {

using fnd::Value;
using test::LaunchBundle;
using test::LaunchFixture;

const std::string kLogoUrl = "/static/index/plus/plus_logo.png";

std::filesystem::path fixture(const std::string& name) {
  return test::sourceDir() / "tests/shell/fixtures" / name;
}

TEST(AppDelegateLaunchWeb, RegistersTheLocalResourceProtocolOnlyWhenSwitchedOnAndMyappAlways) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    LaunchFixture launch(LaunchBundle(on ? Value{{"isReadResource", "1"}} : Value::object()));
    ASSERT_TRUE(launch.launch());
    web::WebViewFactory& factory = launch.ctx().webViewFactory();
    EXPECT_EQ(factory.urlProtocols().isRegistered(BaseOnRedirectRequestURLProtocol::kName), on);
    EXPECT_TRUE(factory.urlLoading().isSchemeRegistered("myapp"));
    // The main page's wrapper registers the pages' schemes when switched on.
    EXPECT_EQ(factory.urlLoading().isSchemeRegistered("http"), on);
    EXPECT_EQ(factory.urlLoading().isSchemeRegistered("https"), on);
  }
}

TEST(AppDelegateLaunchWeb, TheLogoAddressAnswersWithTheHomeImageAsPng) {
  LaunchBundle bundle;
  bundle.files.push_back({fixture("picture-30x20.png"), "home.png"});
  LaunchFixture launch(bundle);
  ASSERT_TRUE(launch.launch());
  auto cached = launch.ctx().webViewFactory().urlCache().cachedResponseForUrl(
      launch.ctx().settings().logoHost + kLogoUrl);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->mimeType, "image/png");
  EXPECT_EQ(cached->textEncodingName, "");
  EXPECT_EQ(cached->expectedContentLength, static_cast<long long>(cached->data.size()));
  ui::ImagePtr image = ui::Image::fromData(cached->data);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format(), "png");
  EXPECT_EQ(image->pixelWidth(), 30);
  EXPECT_EQ(image->pixelHeight(), 20);
}

TEST(AppDelegateLaunchWeb, WithoutAHomeImageTheLogoIsLeftToTheNetwork) {
  LaunchFixture launch{LaunchBundle()};
  ASSERT_TRUE(launch.launch());
  EXPECT_TRUE(launch.ctx().webViewFactory().urlCache().urls().empty());
}

}  // namespace
}  // namespace qvb
