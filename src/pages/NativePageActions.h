#pragma once
// The page functions and link routing the native pages share: a link opens
// the tab that shows it, a pushed native page or a pushed web page; the
// codes of the bar buttons and function tabs scan, show About, clear the
// caches, open the browser, open the side menu or offer to quit. Each page
// owns one, bound to itself and the name it logs under. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/ProgressHUD.h"
#include "ui/ViewController.h"

namespace qvb {

struct NativePageHost;
class NativePageViewController;

class NativePageActions {
 public:
  NativePageActions(ui::ViewController& page, std::string who);

  // A link from a server or a scan: checked (pageLink), then the tab that
  // shows it, else pushVCWithLink.
  void jumpWithLink(const std::string& link);
  void jumpTabNum(std::int64_t index);
  // The native page the router names for the link, else a web page.
  void pushVCWithLink(const std::string& link);
  // The page is its tab's root (its navigation controller holds it alone).
  bool isTabItemVC() const;
  void popPage();

  void gotoAbout();
  // Opens `address` in the configured browser when "JSControlOpenUrl" is on.
  void openURLWithBrowser(const std::string& address);
  void openLeftMenu();
  void scanQRCode();
  // A scanned http(s) address opens; any other text shows in an alert.
  void QRCodeScanFinishiResult(const std::string& result);
  void cleanCache();
  void askToQuit();
  void showAlert(const std::string& title, const std::string& message, const std::string& button);

  // The tab functions common to the pages: "1" scan, "2" About, "3" clean,
  // "4" browser (to `browserAddress`), "7" reload, "8" quit, "9" menu.
  void tabFunction(const std::string& code, const std::string& browserAddress,
                   const std::function<void()>& reload);

  // The loading display: the bundle's animated "hud" in a clear box.
  static std::shared_ptr<ui::ProgressHUD> makeLoadingHUD(const ui::Rect& bounds);
  // A 48-point image view playing the bundle's animated gif `name`.
  static std::shared_ptr<ui::ImageView> gifView(const char* name);

 private:
  NativePageHost& host() const;
  ui::ViewController& presenter();

  ui::ViewController& page_;
  std::string who_;
  std::shared_ptr<ui::ProgressHUD> cleanHud_;
};

}  // namespace qvb
