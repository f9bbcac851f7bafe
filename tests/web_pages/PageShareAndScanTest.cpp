// Page functions "0" and "1" on a web page: the share panel for the page's
// own share data behind the share switch, and the camera scanner.

#include <gtest/gtest.h>

#include "device/CaptureDevice.h"
#include "services/scan/BarCodeViewController.h"
#include "ui/ActivityViewController.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/UIContext.h"
#include "ui/Window.h"
#include "views/YPopView.h"
#include "web_pages/PageFixture.h"

namespace qvb {
namespace {

using fnd::Value;

// Calls page functions on a page in a key window and checks what comes up. SharePage loads the
// page from a configuration, makes its controller the window's root and keeps the headless web
// view, so a test can plant script results before calling navBarFuntion. The share panel is then
// looked for among the window's subviews, and the scanner as a controller the page presents.
struct SharePage {
  explicit SharePage(Value config) : page(std::move(config)) {
    vc = page.load([](ViewController& v) { v.setBeginUrl("http://127.0.0.1/first"); });
    window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    web = test::pageWebView(*vc);
  }
  // Searches the window's direct subviews, not the page's own view tree. Null means no panel is
  // up, which the switch-off test relies on.
  std::shared_ptr<YPopView> panel() const {
    for (const auto& view : window->subviews())
      if (auto pop = std::dynamic_pointer_cast<YPopView>(view)) return pop;
    return nullptr;
  }

  // Declared first, so it is destroyed last, after the members below have released the web view,
  // window and controller.
  test::Page page;
  std::shared_ptr<ViewController> vc;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<web::HeadlessWebView> web;
};

TEST(PageShareAndScan, ShareOpensThePanelWithThePagesShareData) {
  SharePage p(Value{{"is_share", "1"}});
  // Planted before the function runs: this title has to travel through the panel and come out as
  // the share sheet's first item.
  p.web->setScriptResult("QVBTitle", "Spring sale");
  p.vc->navBarFuntion("0");
  p.page.loop().runUntilIdle();
  auto panel = p.panel();
  ASSERT_TRUE(panel);
  std::shared_ptr<YCustomBtn> system;
  for (const auto& button : panel->homeBtns())
    if (button->currentTitle() == "系统分享") system = button;
  ASSERT_TRUE(system);
  system->tap();
  p.page.loop().runUntilIdle();
  auto sheet = std::dynamic_pointer_cast<ui::ActivityViewController>(p.vc->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_FALSE(sheet->activityItems().empty());
  EXPECT_EQ(sheet->activityItems()[0].text, "Spring sale");
}

TEST(PageShareAndScan, ShareWithTheSwitchOffOnlyAlerts) {
  // An empty configuration has no "is_share" at all, so a missing key counts as off.
  SharePage p(Value::object());
  p.vc->navBarFuntion("0");
  p.page.loop().runUntilIdle();
  EXPECT_FALSE(p.panel());
  const auto& alerts = p.page.ctx().ui().shownAlertViews();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back()->message(), "没有开启分享功能");
}

TEST(PageShareAndScan, ScanPresentsTheCameraScanner) {
  SharePage p(Value{{"is_qcode", "1"}});
  auto camera = std::make_shared<dev::FakeCamera>();
  camera->setHasCamera(true);
  camera->setAuthorizationStatus(dev::CameraAuthorization::Authorized);
  // The fake replaces the camera before function "1" runs; it reports a camera that is present and
  // already authorized, so the scanner is up without a permission step.
  p.page.ctx().devices().camera = camera;
  p.vc->navBarFuntion("1");
  auto scanner = std::dynamic_pointer_cast<BarCodeViewController>(p.vc->presentedViewController());
  ASSERT_TRUE(scanner);
  EXPECT_EQ(scanner->callBackName, "qrResult");
}

}  // namespace
}  // namespace qvb
