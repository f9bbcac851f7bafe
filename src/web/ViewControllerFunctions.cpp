// The built-in page functions, by their shared codes: what the navigation
// buttons, the function tabs, the tab taps and the floating menu run on a
// web page.

#include <string>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "pages/AboutViewController.h"
#include "pages/TabBarHost.h"
#include "shell/GXViewController.h"
#include "shell/SliderViewController.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

std::string objectText(const fnd::Value& object, std::string_view key) {
  return fnd::textOrEmpty(fnd::member(object, key));
}

// Searching back from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool hasPrefix(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// An alert with one "确定" that does nothing.
std::shared_ptr<ui::AlertController> noticeAlert(const std::string& message) {
  auto alert = ui::AlertController::make("提示", message, ui::AlertController::Style::Alert);
  alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
  return alert;
}

}  // namespace

// A drop-up row's address may be relative to the page it acts on.
void ViewController::loadAddress(const std::string& address) {
  const std::shared_ptr<web::WebView>& page = myWebView_->myWebView();
  std::string target = address;
  // An address that parses on its own is loaded as it stands. Otherwise it is resolved against the
  // page's current URL: on a page at /a/b, "c.html" becomes /a/c.html. If the page's URL does not
  // parse or the resolving fails, the text goes to the web view unchanged.
  if (!fnd::Url::parse(address))
    if (auto base = fnd::Url::parse(page->url()))
      if (auto resolved = base->resolve(address)) target = resolved->absoluteString();
  page->loadRequest(web::Request(target));
}

long long ViewController::tabIndex() const { return TabBarHost::tabIndexOf(*this); }

// Before any tab tap, the tab the bar chose at load.
long long ViewController::homeTabIndex() const {
  // The cast gives null both for a page outside a tab bar and for a tab bar of another class;
  // either way the home tab is 0.
  auto* tabs = dynamic_cast<GXViewController*>(tabBarController());
  return tabs ? tabs->previousIndex() : 0;
}

// The buttons read a code as an integer: "007" runs 7, "7abc" 7, "" and
// "abc" 0.
void ViewController::navBarFuntion(const std::string& code) {
  switch (fnd::integerText(code)) {
    case 0:
      share();
      break;
    case 1:
      gotoBarCode();
      break;
    case 2:
      gotoAbout();
      break;
    case 3:
      cleanCache();
      break;
    case 4:
      openURLWithBrowser();
      break;
    case 5:
      myWebView_->myWebView()->goForward();
      break;
    case 6:
      // Here 6 may also leave the page, while tabBarFunctionClick handles its own "6" and only
      // steps back within the web view.
      goBackOrPop();
      break;
    case 7:
      myWebView_->reload();
      break;
    case 8:
      askToQuit();
      break;
    case 9:
      showSideDrawer();
      break;
    case 13:
      openRedPacket();
      break;
    case 14:
      myWebView_->webViewGoBackHome();
      break;
    case 15:
      myWebView_->closeWindowWithRefresh(false);
      break;
    case 16:
      myWebView_->closeWindowWithRefresh(true);
      break;
    default:
      // "10" is the tab bar's, "11" a row's, "12" opens a list: on a
      // button they and every other number do nothing.
      break;
  }
}

void ViewController::gotoAbout() {
  if (ui::NavigationController* nav = navigationController())
    nav->pushViewController(std::make_shared<AboutViewController>(), true);
  else
    fnd::log("web page: no navigation stack to push the About page on");
}

// Web history comes first. The page is popped only when another controller lies beneath it, so the
// root page of a stack stays.
void ViewController::goBackOrPop() {
  if (myWebView_->myWebView()->canGoBack()) {
    myWebView_->webviewBack();
    return;
  }
  ui::NavigationController* nav = navigationController();
  if (nav && nav->viewControllers().size() >= 2) nav->popViewControllerAnimated(true);
}

void ViewController::askToQuit() {
  auto alert = ui::AlertController::make("提醒", "是否关闭应用", ui::AlertController::Style::Alert);
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  // The app exits only from this handler; the cancel button has none.
  alert->addAction({"确定", ui::AlertAction::Style::Default,
                    [](const ui::AlertAction&) { ui::Application::shared().exit(0); }});
  presentViewController(alert, true);
}

void ViewController::showSideDrawer() {
  if (configOn("is_left_menu"))
    SliderViewController::sharedSliderController().showLeftViewController();
  else
    presentViewController(noticeAlert("没有开启展示左栏功能"), true);
}

void ViewController::leftCopyBtnAction() {
  // The code is compared as text here but read as a number in navBarFuntion, so "012" opens no
  // list and ends in the default case there.
  if (leftBtnStrFunction_ != "12") {
    navBarFuntion(leftBtnStrFunction_);
    return;
  }
  // At most one list is open after a tap.
  if (rightBtn_->isSelected()) showRightNavBarTable(*rightBtn_);
  showLeftNavBarTable(*leftButton_);
}

void ViewController::rightCopyBtnAction() {
  if (rightBtnStrFunction_ != "12") {
    navBarFuntion(rightBtnStrFunction_);
    return;
  }
  // The show call also closes a list that is open, so it runs for the other side only while that
  // button is selected.
  if (leftButton_->isSelected()) showLeftNavBarTable(*leftButton_);
  showRightNavBarTable(*rightBtn_);
}

// ---- Notifications that carry codes or tab indexes ----

void ViewController::tabBarFunctionClick(const fnd::Notification& note) {
  const fnd::Value& object = note.object;
  // Only the page whose tab index equals "previousIndex" acts. An empty text reads as 0 and so
  // matches tab 0.
  if (tabIndex() != fnd::integerText(objectText(object, "previousIndex"))) return;
  const std::string function = objectText(object, "function");
  // Exactly one digit passes, so "7" reloads but "07" falls through to the checks below, unlike on
  // a button.
  if (function.size() == 1 && function[0] >= '0' && function[0] <= '9' && function != "6") {
    navBarFuntion(function);
    return;
  }
  if (function == "6") {
    myWebView_->webviewBack();
    return;
  }
  const fnd::Value* jump = fnd::member(object, "jumpUrl");
  // "10" ends here even without a jump address, and then loads nothing; "other" without one goes
  // on to "url" below.
  if (function == "10" || (function == "other" && !fnd::isMissing(jump))) {
    if (auto url = fnd::textValue(jump)) loadAddress(*url);
    return;
  }
  if (function == "13") {
    openRedPacket();
    return;
  }
  auto url = fnd::textValue(fnd::member(object, "url"));
  if (!url) return;
  // These three schemes are loaded as requests; any other text in "url" is run as script in the
  // page.
  if (hasPrefix(*url, "tel:") || hasPrefix(*url, "mailto:") || hasPrefix(*url, "sms:"))
    myWebView_->myWebView()->loadRequest(web::Request(*url));
  else
    myWebView_->myWebView()->evaluateJavaScript(*url);
}

void ViewController::suspersionBtnClick(const fnd::Notification& note) {
  long long index = tabIndex();
  fnd::log(std::to_string(index));
  // Before any tap the selected tab is the home tab, not always tab 0.
  long long shown = SuspersionShowIndex.empty() ? homeTabIndex() : fnd::integerText(SuspersionShowIndex);
  // Only the page of the tab on show answers the floating menu.
  if (index != shown) return;
  const std::string function = objectText(note.userInfo, "floatMenuItemFunction");
  fnd::log("function==" + function);
  // "11" carries its own script and must be caught here, since navBarFuntion does nothing for it.
  if (function == "11")
    myWebView_->myWebView()->evaluateJavaScript(objectText(note.userInfo, "floatMenuItemJs"));
  else
    navBarFuntion(function);
}

void ViewController::tabBarClick(const fnd::Notification& note) {
  const std::string index = fnd::textOrEmpty(&note.object);
  // Stored before the index check, so a page on another tab also learns which tab is on show;
  // suspersionBtnClick depends on that. After a tap on tab 2, the page of tab 0 holds "2" and
  // ignores the menu.
  SuspersionShowIndex = index;
  if (tabIndex() != fnd::integerText(index)) return;
  // The first tap on this page's tab loads the start address whatever the refresh mode; the mode
  // counts from the second tap on.
  if (currentIndex.empty()) {
    loadStartAddress();
  } else {
    // A mode other than "0", "1" or "2", or an empty one, leaves the page as it is.
    const std::string mode = objectText(note.userInfo, "refreshMode");
    if (mode == "1") {
      myWebView_->myWebView()->reload();
    } else if (mode == "2") {
      if (isLocalHTML)
        loadStartAddress();
      else
        myWebView_->backtToHome(beginUrl_);
    } else if (mode == "0") {
      myWebView_->resetLastPage(*myWebView_->myWebView());
    }
  }
  // Set last, because the test above needs the value from before this tap.
  currentIndex = index;
}

}  // namespace qvb
