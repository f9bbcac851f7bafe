/*
 * Builds the page once in viewDidLoad, filling its views from the bundle's info dictionary and the
 * configuration, and places them by plain frame arithmetic in viewDidLayoutSubviews. navBarH_ and
 * leftBtnL_ link the two: viewDidLoad and the orientation handler write their constants, and
 * layout reads them. Button taps and orientation notifications reach the page through weak
 * pointers, so neither keeps it alive. Leaving goes through back() to did(), which chooses between
 * dismissing and popping.
 */
#include "pages/AboutViewController.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "pages/ColorFromHexText.h"
#include "services/social/AppIcon.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

std::string infoText(const char* key) {
  return fnd::textOrEmpty(fnd::member(AppContext::current().bundle().infoDictionary(), key));
}

// An empty configured name gives no image without a bundle lookup.
ui::ImagePtr bundleImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

}  // namespace

AboutViewController::AboutViewController()
    : navView_(std::make_shared<ui::View>()),
      titleLabel_(std::make_shared<ui::Label>()),
      backBtn_(std::make_shared<ui::Button>()),
      appNameLabel_(std::make_shared<ui::Label>()),
      appIcon_(std::make_shared<ui::ImageView>()),
      buildLabel_(std::make_shared<ui::Label>()) {}

// The pointer is null and the token 0 until viewDidLoad registers the observer, so a page whose
// view never loaded has nothing to remove.
AboutViewController::~AboutViewController() {
  if (notifications_ && token_) notifications_->removeObserver(token_);
}

void AboutViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  navBarH_.setView(view());
  leftBtnL_.setView(view());
  // The nib's views.
  view()->setBackgroundColor(ui::Color::white());
  titleLabel_->setText("关于我们");
  titleLabel_->setFont(ui::Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  navView_->addSubview(titleLabel_);
  navView_->addSubview(backBtn_);
  // What `tap aboutBack` of qvb-app's events names.
  backBtn_->setAccessibilityIdentifier("aboutBack");
  view()->addSubview(navView_);
  appNameLabel_->setTextAlignment(ui::TextAlignment::Center);
  appNameLabel_->setFont(ui::Font::systemFont(16));
  buildLabel_->setTextAlignment(ui::TextAlignment::Center);
  buildLabel_->setFont(ui::Font::systemFont(13));
  view()->addSubview(appIcon_);
  view()->addSubview(appNameLabel_);
  view()->addSubview(buildLabel_);
  // The weak pointer is typed as the base controller, so both handlers below cast it back down. If
  // the page is gone, the lock and the cast give null and the handler does nothing.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  backBtn_->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak](ui::Control&) {
        if (auto page = std::static_pointer_cast<AboutViewController>(weak.lock())) page->back();
      },
      "back:");

  backBtn_->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
  // Kept as a raw pointer for the destructor, so the notification centre has to outlive the page.
  notifications_ = &AppContext::current().notificationCenter();
  token_ = notifications_->addObserver(
      ui::Application::kDidChangeStatusBarOrientationNotification, [weak](const fnd::Notification&) {
        if (auto page = std::static_pointer_cast<AboutViewController>(weak.lock()))
          page->statusBarOrientationChange();
      });

  // One switch picks which configured colour the bar takes; NavBarAlpha applies to either.
  const std::string bar =
      configOn("is_nav_menu") ? configText("NavBarBgColor") : configText("StatusBarColor");
  navView_->setBackgroundColor(colorFromHexText(bar, configFloat("NavBarAlpha")));
  // A 44-point row below the current status bar: a 20-point status bar gives 64 and a 44-point one
  // gives 88, the two heights statusBarOrientationChange uses in portrait.
  navBarH_.setConstant(ui::Application::shared().statusBarFrame().height() + 44);
  titleLabel_->setTextColor(colorFromHexText(configText("NavBarTitleColor")));
  backBtn_->setImage(bundleImage(configText("BackBtn")));
  appNameLabel_->setText(infoText("CFBundleDisplayName") + " V" + infoText("CFBundleShortVersionString"));
  appIcon_->setImage(bundleImage(appIconFileName()));
  appIcon_->setCornerRadius(8);
  appIcon_->setClipsToBounds(true);
  buildLabel_->setText(configText("buildVersion"));
  fnd::trace("about title=" + titleLabel_->text() + " name=" + appNameLabel_->text() +
             " build=" + buildLabel_->text() + " bar=" + fnd::formatFixed(navBarH_.constant(), 0));
}

// The nib's layout: the bar across the top at navBarH, the back button
// leftBtnL in from its left edge, the icon, name and build centred below.
void AboutViewController::viewDidLayoutSubviews() {
  const double width = view()->bounds().width();
  const double bar = navBarH_.constant();
  navView_->setFrame({0, 0, width, bar});
  // Button and title share the bottom 44 points of the bar: they start at y 44 when the bar is 88
  // high, and at y 0 when it is 44.
  backBtn_->setFrame({leftBtnL_.constant(), bar - 44, 44, 44});
  // Equal 60-point margins keep the title centred; the floor of 0 prevents a negative width in a
  // view narrower than 120.
  titleLabel_->setFrame({60, bar - 44, std::max(0.0, width - 120), 44});
  appIcon_->setFrame({(width - 80) / 2, bar + 60, 80, 80});
  appNameLabel_->setFrame({0, bar + 150, width, 24});
  // Sits 60 points above the bottom edge, but no higher than bar + 180, so it stays below the name
  // label, which ends at bar + 174. With a bar of 64 and a height of 200, 244 wins over 140.
  buildLabel_->setFrame({0, std::max(bar + 180, view()->bounds().height() - 60), width, 20});
}

void AboutViewController::back() { did(); }

void AboutViewController::did() {
  auto* nav = navigationController();
  if (!nav || nav->viewControllers().size() < 2) {
    dismissViewControllerAnimated(true);
    return;
  }
  // On a deeper stack the pop happens only while this page is on top, so a repeated call cannot
  // remove another page in its place.
  if (nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

// Only writes the two constants and asks for a layout pass, which turns them into frames. The
// button inset is touched on notched screens alone; an orientation that is neither portrait nor
// landscape keeps the previous values.
void AboutViewController::statusBarOrientationChange() {
  const ui::InterfaceOrientation o = ui::Application::shared().statusBarOrientation();
  const bool notched = ui::isNotchedScreen();
  if (o == ui::InterfaceOrientation::Portrait) {
    navBarH_.setConstant(notched ? 88 : 64);
    if (notched) leftBtnL_.setConstant(0);
  } else if (ui::isLandscape(o)) {
    navBarH_.setConstant(44);
    if (notched) leftBtnL_.setConstant(25);
  } else {
    return;
  }
  if (isViewLoaded()) view()->setNeedsLayout();
}

}  // namespace qvb
