// The whole app in the real engine: the outside portal's logo address, on a
// host that does not resolve, shows the bundle's "home" image, which the
// launch keeps in the shared URL cache.

#include <filesystem>

#include "e2e/AppEngineFixture.h"

namespace qvb::test {
namespace {

TEST_F(AppEngineTest, TheLogoAddressShowsTheHomeImageWithoutARequest) {
  PageServer site;
  const std::string logo = "https://logo.invalid/static/index/plus/plus_logo.png";
  site.page("/logo", std::string(kReport) + "<img src='" + logo +
                         "' onload='report({w: this.naturalWidth, h: this.naturalHeight})'"
                         " onerror='report({error: true})'>");
  site.start();
  std::filesystem::create_directories(dir_ / "bundle");
  std::filesystem::copy_file(sourceDir() / "tests/shell/fixtures/picture-30x20.png",
                             dir_ / "bundle" / "home.png");
  AppRun run = launch(site.url("/logo"), waitForReport(site.origin()) + "end\n", fnd::Value::object(),
                      {"--setting", "QVB_LOGO_HOST=https://logo.invalid"});
  if (HasFatalFailure()) return;
  EXPECT_EQ(reportOf(run, site.origin()), (fnd::Value{{"w", 30}, {"h", 20}})) << run.both();
}

}  // namespace
}  // namespace qvb::test
