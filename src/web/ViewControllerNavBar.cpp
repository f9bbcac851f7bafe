// The navigation bar: its look from the configuration and its two buttons.

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "web/NavTitle.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

// A button's code that leaves the button hidden.
bool isNoFunction(const std::string& code) { return code.empty() || code == "-1"; }

ui::ImagePtr bundleImage(const std::string& name) {
  AppContext& ctx = AppContext::current();
  return ui::Image::named(ctx.bundle(), name, ui::Screen::main().scale());
}

}  // namespace

ui::Color ViewController::colorNumber(const std::string& key, double alpha) {
  return colorFromConfigTextOrClear(configText(key), alpha);
}

void ViewController::setUpNavBar() {
  // A see-through bar lets the page run under it.
  webViewTop.setConstant(navBarAlpha < 1 ? -navBarHeight : 0);
  navHight.setConstant(navBarHeight);

  titleLabel_->setTextColor(titleColor_);
  // A size of 0 keeps the label's own font.
  if (auto size = configInt("NavBarTitleFont"); size != 0)
    titleLabel_->setFont(ui::Font::systemFont(static_cast<double>(size)));

  // A type other than "1" or "0" leaves the background untouched. Only "0" records
  // navForeverColor, the colour restoreConfiguredBar later puts back.
  auto type = fnd::textValue(config("navBackgroundType"));
  if (type == "1") {
    navView_->layer().contents =
        imageByApplyingAlpha(navBarAlpha, bundleImage(configText("navBackgroundImageiOS")));
  } else if (type == "0") {
    navView_->setBackgroundColor(navBgColor_);
    navForeverColor = navBgColor_;
  }

  titleLabel_->setUserInteractionEnabled(false);
  if (configOn("isNavTitle")) {
    if (!title().empty()) setNavTitle(*titleLabel_, title());
    titleLabel_->setHidden(false);
  } else {
    titleLabel_->setHidden(true);
  }

  leftButton_->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
  rightBtn_->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
  navBarLineView_->setHidden(navBarAlpha < 1);

  // The setters run before the image checks below, which read the codes they store. They also show
  // or hide each button.
  setLeftBtnStrFunction(fnd::textValue(config("NavBarLeftBtnFunction")));
  setRightBtnStrFunction(fnd::textValue(config("NavBarRightBtnFunction")));
  if (!isNoFunction(rightBtnStrFunction_)) rightBtn_->setImage(bundleImage(configText("RightBtn")));
  if (!isNoFunction(leftBtnStrFunction_)) leftButton_->setImage(bundleImage(configText("LeftBtn")));

  navBarLineView_->setBackgroundColor(colorNumber("NavBarLineColor", navBarAlpha));
}

// No navigation bar: the bar view covers only the status bar area.
void ViewController::setUpStatusBarOnly() {
  // The 44 of the bar proper is taken off: a navBarHeight of 64 leaves 20 for the status bar. A
  // see-through bar takes no height.
  navHight.setConstant(navBarAlpha < 1 ? 0 : navBarHeight - 44);
  navBarLineView_->setHidden(true);
  // statusBarOrientationChange and statusBarHidden read this flag to choose heights without the
  // bar, so it must be set for later layouts to agree with this one.
  navBarHideen = true;
  webViewTop.setConstant(0);
  navView_->setBackgroundColor(colorNumber("StatusBarColor", navBarAlpha));
  titleLabel_->setHidden(true);
  // With this off, webViewLoading does not call jsHiddenNavBar on a page that has no bar.
  scorllHiddenNavbar = false;
}

// A missing code is stored as empty text, so both count as no function and hide the button.
void ViewController::setLeftBtnStrFunction(const std::optional<std::string>& code) {
  leftBtnStrFunction_ = code.value_or("");
  leftButton_->setHidden(isNoFunction(leftBtnStrFunction_));
}

void ViewController::setRightBtnStrFunction(const std::optional<std::string>& code) {
  rightBtnStrFunction_ = code.value_or("");
  rightBtn_->setHidden(isNoFunction(rightBtnStrFunction_));
}

void ViewController::showLetfView() {
  // The button's tag decides what a tap does: 0 runs its configured action, any other value goes
  // back in the web view.
  if (leftButton_->tag() == 0)
    leftCopyBtnAction();
  else
    myWebView_->webviewBack();
}

void ViewController::showMenu() { rightCopyBtnAction(); }

}  // namespace qvb
