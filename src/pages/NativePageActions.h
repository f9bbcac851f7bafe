#pragma once
// The page functions and link routing the native pages (home, list,
// classification, member) and the side menu share: a link opens the tab
// that shows it, a pushed native page or a pushed web page; the codes of
// the bar buttons and function tabs scan, show About, clear the caches,
// open the browser, reload, open the side menu or offer to quit. Each page
// owns one, bound to itself and the name it logs under, and outlives it.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/ProgressHUD.h"
#include "ui/ViewController.h"

namespace qvb {

struct NativePageHost;
class NativePageViewController;

class NativePageActions {
 public:
  // `browserKey`: the configuration key whose text, as configured, the
  // browser function opens; `reload`: the page's reload, for code "7".
  NativePageActions(ui::ViewController& page, std::string who, std::string browserKey = {},
                    std::function<void()> reload = {});

  // The bar buttons: the left one goes back on a pushed page whatever its
  // code; the right one goes back for "6" on a pushed page only. Both
  // otherwise take "1" scan, "2" About, "4" browser, "7" reload, "9" menu.
  void leftBtnAction(const std::string& code);
  void rightBtnAction(const std::string& code);
  // A function tab's code, meant for this page's tab: "1" scan, "2" About,
  // "3" clean, "4" browser, "7" reload, "8" quit, "9" menu.
  void tabFunction(const std::string& code);

  // A link from a server, a code or a page: checked (fnd::loadableAddress), then the
  // tab that shows it, else pushVCWithLink.
  void jumpWithLink(const std::string& link);
  void jumpTabNum(std::int64_t index);
  // The native page the router names for the link, else a web page.
  void pushVCWithLink(const std::string& link);
  // The page is its tab's root (its navigation controller holds it alone).
  bool isTabItemVC() const;
  void popPage();

  void gotoAbout();
  // Opens the text of the browser key, or `address`, in the configured
  // browser when "JSControlOpenUrl" is on.
  void openURLWithBrowser();
  void openURLWithBrowser(const std::string& address);
  void openLeftMenu();
  void scanQRCode();
  // A scanned http(s) address opens; any other text shows in an alert.
  void QRCodeScanFinishiResult(const std::string& result);
  void cleanCache();
  void askToQuit();
  void showAlert(const std::string& title, const std::string& message, const std::string& button);

  const std::shared_ptr<ui::ProgressHUD>& cleanHud() const { return cleanHud_; }

  // The loading display: the bundle's animated "hud" in a clear box; not
  // yet added nor shown.
  static std::shared_ptr<ui::ProgressHUD> makeLoadingHUD(const ui::Rect& bounds);
  // A 48-point image view playing the bundle's animated gif `name`.
  static std::shared_ptr<ui::ImageView> gifView(const char* name);
  // A bar button's app-bundle image by name; none for an empty name.
  static ui::ImagePtr barButtonImage(const std::string& name);
  // The bar's height: sH(64), 24 more on a notched screen.
  static double navBarHeight(double scaleH);

 private:
  NativePageHost& host() const;
  ui::ViewController& presenter();
  // The codes both bar buttons share.
  void barFunction(const std::string& code);
  void reload();

  ui::ViewController& page_;
  std::string who_;
  std::string browserKey_;
  std::function<void()> reload_;
  std::shared_ptr<ui::ProgressHUD> cleanHud_;
};

}  // namespace qvb
