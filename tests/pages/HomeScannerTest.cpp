// The native home page's scan function opens the app's camera scanner, whose
// text comes back to the page.

#include <gtest/gtest.h>

#include "HomePageFixture.h"
#include "device/CaptureDevice.h"
#include "services/scan/BarCodeViewController.h"

namespace qvb::test {
namespace {

using fnd::Value;

TEST(HomeScanner, TheScanFunctionOpensTheCameraScannerAndItsTextReachesThePage) {
  HomePageFixture f(Value{{"nativeMainNavLeftFuntion", "1"}, {"is_qcode", "1"}});
  auto& page = f.open();
  auto camera = std::make_shared<dev::FakeCamera>();
  camera->setHasCamera(true);
  camera->setAuthorizationStatus(dev::CameraAuthorization::Authorized);
  f.tc->ctx().devices().camera = camera;
  page.navView()->leftButton().sendActions(ui::ControlEvent::TouchUpInside);
  auto scanner = std::dynamic_pointer_cast<BarCodeViewController>(f.nav->presentedViewController());
  ASSERT_TRUE(scanner);
  EXPECT_EQ(f.log.count("this app has no scanner"), 0);
  f.traces.clear();
  scanner->captureOutput({"WIFI:S:home;;"});
  // The text reaches the page once the scanner has gone.
  f.tc->loop().advance(1);
  EXPECT_NE(f.nav->presentedViewController(), scanner);
  EXPECT_TRUE(f.traces.contains("alert \"\" \"WIFI:S:home;;\" [确定]"));
}

}  // namespace
}  // namespace qvb::test
