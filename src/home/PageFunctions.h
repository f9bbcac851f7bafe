#pragma once
// What the native list and classification pages share beyond their base:
// the page functions their bar buttons, function tabs and scans reach
// (About, browser, side menu, reload, scan, cache clearing, quit), link
// handling (tab switch, pushed native page or pushed web page), the loading
// display and the bar's height. A page owns one PageFunctions and outlives
// it. Server and scanned addresses are checked before use and logged
// without credentials, query or fragment. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/ImageView.h"
#include "ui/ProgressHUD.h"
#include "ui/ViewController.h"

namespace qvb {

struct NativePageHost;

class PageFunctions {
 public:
  // `browserKey`: the configuration key whose text the browser function
  // opens; `reload`: the page's reload, for code "7".
  PageFunctions(ui::ViewController& page, std::string className, std::string browserKey,
                std::function<void()> reload);

  // The bar buttons: the left one goes back on a pushed page whatever its code.
  void leftBtnAction(const std::string& code);
  void rightBtnAction(const std::string& code);
  // A function tab's code, meant for this page's tab.
  void tabFunction(const std::string& code);

  void jumpWithLink(const std::string& link);
  void jumpTabNum(std::int64_t index);
  void pushVCWithLink(const std::string& link);
  void QRCodeScanFinishiResult(const std::string& result);

  void openLeftMenu();
  void gotoAbout();
  void openURLWithBrowser();
  void scanQRCode();
  void cleanCache();
  void askToQuit();
  void showAlert(const std::string& title, const std::string& message, const std::string& button);

  // The page is its tab's root (its navigation controller holds it alone).
  bool isTabItemVC() const;
  const std::shared_ptr<ui::ProgressHUD>& cleanHud() const { return cleanHud_; }

 private:
  NativePageHost& host() const;
  ui::ViewController& presenter();

  ui::ViewController& page_;
  std::string className_;
  std::string browserKey_;
  std::function<void()> reload_;
  std::shared_ptr<ui::ProgressHUD> cleanHud_;
};

// An address fit to use: not empty, a URL, none of "file:", "data:",
// "javascript:", "about:", "blob:". A refused one is logged once by `who`.
bool usableLink(const std::string& link, std::string_view who);
// An address as logs may show it: scheme, host, port and path only.
std::string linkForLog(std::string_view link);
// `address` with every "*" replaced by `param`, whose "#", "?", "&", "=",
// "+", blanks and control characters are percent-encoded first.
std::string replaceStar(std::string_view address, std::string_view param);

// The bar's height: sH(64), 24 more on a notched screen.
double navBarHeight(double scaleH);
// A 48 × 48 view of the app-bundle animated picture NAME.gif.
std::shared_ptr<ui::ImageView> animatedPicture(const char* name);
// The pages' loading display over `bounds`, not yet added nor shown.
std::shared_ptr<ui::ProgressHUD> loadingHud(const ui::Rect& bounds);
// A bar button's app-bundle image by name; none for an empty name.
ui::ImagePtr barButtonImage(const std::string& name);

}  // namespace qvb
