/*
 * Pins down what view controllers report about rotation once the orientation policy is installed,
 * and what they report without it. A TestContext gets a callback that writes the Info.plist,
 * installOrientationPolicy then runs against that bundle, and the controllers are asked last. The
 * expected masks follow the plist's list, while the slider container answers from a table of its
 * own.
 */
#include <gtest/gtest.h>

#include "shell/OrientationPolicy.h"
#include "shell/SliderViewController.h"
#include "support/BundleFiles.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Window.h"

using qvb::fnd::Value;
namespace ui = qvb::ui;

namespace {

// The returned callback holds its own copy of the list, since it runs after this function has
// returned. A null list leaves the key out of the plist altogether.
auto bundleWith(Value orientations) {
  return [orientations](const std::filesystem::path& bundle) {
    Value info = Value::object();
    if (!orientations.is_null()) info["UISupportedInterfaceOrientations"] = orientations;
    qvb::test::writeInfoPlist(bundle, info);
  };
}

TEST(OrientationPolicy, LandscapeOnlyInfoPlistKeepsEveryPlainControllerInLandscape) {
  qvb::test::TestContext tc(bundleWith(
      Value::array({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"})));
  qvb::installOrientationPolicy();
  auto plain = std::make_shared<ui::ViewController>();
  EXPECT_EQ(plain->supportedInterfaceOrientations(), ui::orientation_mask::Landscape);
  EXPECT_FALSE(plain->shouldAutorotate());

  auto window = std::make_shared<ui::Window>();
  window->setRootViewController(plain);
  window->makeKeyAndVisible();
  auto& app = ui::Application::shared();
  window->attemptRotation();
  EXPECT_TRUE(ui::isLandscape(app.statusBarOrientation()));
  EXPECT_EQ(plain->preferredInterfaceOrientationForPresentation(), app.statusBarOrientation());
  // Turning the device to portrait must not pull the interface out of landscape, because the root
  // controller's mask has no portrait bit.
  app.rotateDevice(ui::InterfaceOrientation::Portrait);
  EXPECT_TRUE(ui::isLandscape(app.statusBarOrientation()));

  // The container keeps its own table.
  EXPECT_EQ(qvb::SliderViewController::sharedSliderController().supportedInterfaceOrientations(),
            ui::orientation_mask::All);
}

TEST(OrientationPolicy, MasksFromTheInfoPlistList) {
  struct Case {
    Value list;
    ui::OrientationMask mask;
    bool autorotate;
  };
  // Masks are sums of one bit per orientation: portrait 2, upside down 4, landscape right 8,
  // landscape left 16. So 6 is the two portrait positions and 30 is the four together, which a
  // list mixing portrait and landscape widens to.
  for (const Case& c : {
           Case{nullptr, 6, false},  // none listed: portrait
           Case{Value::array({"UIInterfaceOrientationPortraitUpsideDown"}), 6, false},
           Case{Value::array({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"}), 30,
                true},
           Case{Value::array({"UIInterfaceOrientationUnknown"}), 0, false},
           Case{"UIInterfaceOrientationLandscapeLeft", 6, false},  // not a list
       }) {
    SCOPED_TRACE(qvb::fnd::toJson(c.list));
    qvb::test::TestContext tc(bundleWith(c.list));
    qvb::installOrientationPolicy();
    ui::ViewController plain;
    EXPECT_EQ(plain.supportedInterfaceOrientations(), c.mask);
    EXPECT_EQ(plain.shouldAutorotate(), c.autorotate);
  }
}

TEST(OrientationPolicy, WithoutPolicyThePlatformDefaultsStand) {
  qvb::test::TestContext tc;
  ui::ViewController plain;
  EXPECT_EQ(plain.supportedInterfaceOrientations(), ui::orientation_mask::AllButUpsideDown);
  EXPECT_TRUE(plain.shouldAutorotate());
  EXPECT_EQ(plain.preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Unknown);
}

}  // namespace
