#pragma once
// The secondary web page (storyboard "Main", scene "qrcode"): addresses that
// open on top of what is shown (deep links, pushes, red packets, start-up
// links) load in it. A plain bar with a title and a back (or close) button
// above its own web view wrapper; no tab bar, no function buttons, no
// function lists. Of its wrapper's host protocols it implements only the
// scroll, load and bar-hiding members, so tab bar and button commands sent
// from its page change nothing. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "bridge/HVKJSDelegate.h"
#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/ViewController.h"
#include "views/CustomNavBar.h"
#include "web/HVKWebView.h"
#include "web/HVKWebViewDelegate.h"

namespace qvb {

class QRCodeResultController;

// How an opener wants its secondary page shown.
struct SecondaryPageOptions {
  // The bar's title; none or empty: the page's own title once it loads.
  std::optional<std::string> title;
  // The close-style bar of the start-up pages.
  bool showNavView = false;
  // Pushed onto this controller's navigation stack when it has one;
  // otherwise (and when null) presented full screen from the key window's
  // root controller.
  ui::ViewController* from = nullptr;
  // Who asks, for the log line of a refused address.
  std::string who = "secondary page";
};

// Opens `url` in a new secondary page styled by the configuration's bar
// recipe; back, swipe or the close button leave it. The page, or none when
// it could not be shown or the address may not load (logged). An empty
// address opens a page that loads nothing.
std::shared_ptr<QRCodeResultController> openSecondaryPage(const std::string& url,
                                                          const SecondaryPageOptions& options = {});

// A secondary page for `url` with the bar recipe applied, not yet shown.
std::shared_ptr<QRCodeResultController> makeSecondaryPage(const std::string& url,
                                                          const std::optional<std::string>& title);

class QRCodeResultController : public ui::ViewController, public HVKWebViewDelegate, public HVKJSDelegate {
 public:
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kSceneId = "qrcode";
  // Registers the scene's factory.
  static void registerScene();

  QRCodeResultController();
  ~QRCodeResultController() override;
  std::string className() const override { return "QRCodeResultController"; }

  // ---- Set by the opener before the view loads ----
  std::string beginUrl;
  ui::Color titleColor = ui::Color::black();
  std::optional<ui::Color> navBgColor;
  bool showNavView = false;

  // ---- Outlets ----
  const std::shared_ptr<CustomNavBar>& navView() const { return navView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const ui::ViewPtr& navBarLineView() const { return navBarLineView_; }
  const std::shared_ptr<HVKWebView>& myWebView() const { return myWebView_; }
  ui::LayoutConstraint navHight, navBtnTop, leftBtnL, webViewTop, webViewBottom;

  double navBarHeight = 0;
  bool scorllHiddenNavbar = false;
  bool navBarHidden = false;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // The left button: back in the page's history, else leave.
  void back();
  void reloadHomePage();
  // Rightward swipes: back in the history, else pop.
  void handleSwipeFrom();
  void statusBarOrientationChange(const fnd::Notification& note);

  // The image drawn at `alpha`; none stays none.
  static ui::ImagePtr imageByApplyingAlpha(double alpha, const ui::ImagePtr& image);

  // HVKWebViewDelegate
  bool implements(HVKWebViewDelegate::Member member) const override;
  void webViewLoading(HVKWebView& webView) override;
  void webViewDidFinishLoad(HVKWebView& webView) override;
  void webViewDidScroll(HVKWebView& webView) override;
  void webViewDidEndDragging(HVKWebView& webView, bool willDecelerate) override;
  void webViewDidEndDecelerating(HVKWebView& webView) override;

  // HVKJSDelegate
  bool implements(HVKJSDelegate::Member member) const override;
  void jsHiddenNavBar(bool hidden) override;
  void jsHiddenNavBarNonParametric() override;

 private:
  std::shared_ptr<QRCodeResultController> self() {
    return std::static_pointer_cast<QRCodeResultController>(shared_from_this());
  }
  void showPageTitle(HVKWebView& webView);
  void snapBar(HVKWebView& webView);
  // The page's height beyond its view.
  static double scrollableHeight(HVKWebView& webView);

  std::shared_ptr<CustomNavBar> navView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> leftButton_;
  ui::ViewPtr navBarLineView_;
  std::shared_ptr<HVKWebView> myWebView_;
  fnd::NotificationCenter* notifications_ = nullptr;
  fnd::NotificationCenter::Token orientationToken_{};
};

}  // namespace qvb
