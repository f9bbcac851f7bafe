// The root container's privacy statement: when to show the card and what
// its buttons and clause links do.

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "shell/GXViewController.h"
#include "shell/PrivacyView.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr const char* kConsent = "standardEveryPrivacyStatement";

}  // namespace

void SliderViewController::alertPrivacyView() {
  if (!configOn("isOpenPrivacyStatement")) return;
  auto& defaults = AppContext::current().userDefaults();
  // A stored consent suppresses the card unless the configuration asks for it every time.
  if (!configOn("everyPrivacyStatement") && defaults.boolForKey(kConsent)) return;
  // Allows one card per container: accepting removes the card but leaves the count at 1, so a
  // second call adds nothing even when the card is due every time.
  if (pViewCount == 1) return;
  pViewCount = 1;
  ui::Rect screen = ui::Screen::main().bounds();
  // A screen 375 wide gives a card 295 wide, which centring leaves 40 points from either edge.
  pView = PrivacyView::make({0, 0, screen.width() - 80, 300});
  pView->setBackgroundColor(ui::Color::white());
  pView->setAccessibilityIdentifier("privacy");
  view()->addSubview(pView);
  pView->setCenter({screen.width() / 2, screen.height() / 2});
  pView->layer().borderWidth = 0.5;
  pView->layer().borderColor = ui::Color::rgb255(170, 170, 170);
  pView->layer().cornerRadius = 8;
  pView->layer().masksToBounds = true;
  pView->delegate = std::static_pointer_cast<SliderViewController>(shared_from_this());
}

// Accepting: the consent is stored under the key alertPrivacyView reads, then the card is removed
// and released.
void SliderViewController::didSelectLeftBtn(ui::Button&) {
  AppContext::current().userDefaults().setObject(kConsent, fnd::Value(true));
  if (pView) pView->removeFromSuperview();
  pView.reset();
}

// Declining ends the app without storing anything, so the next launch asks again.
void SliderViewController::didSelectRightBtn(ui::Button&) { exitApplication(); }

namespace {

// The clause address with every space removed; nothing when empty or the
// key's placeholder.
std::string clauseUrl(const std::string& key) {
  std::string url = configText(key);
  std::erase(url, ' ');
  // The placeholder is an underscore before the key itself: for the key "a_url" the value "_a_url"
  // counts as no address. Spaces are removed first, so a padded placeholder is recognised too.
  return url == "_" + key ? std::string() : url;
}

}  // namespace

void SliderViewController::didSelectLeftUrl() {
  std::string url = clauseUrl("privacy_statement_clause_url_left");
  if (url.empty()) return;
  // The same switch serves both clause links: on, the address goes to the system to open; off, it
  // opens in a page inside the app.
  if (configOn("browserOpenPrivacy"))
    ui::Application::shared().openURL(url);
  else
    goToQRVCWithURL(url);
}

void SliderViewController::didSelectRightUrl() {
  std::string url = clauseUrl("privacy_statement_clause_url_right");
  if (url.empty()) return;
  if (configOn("browserOpenPrivacy"))
    ui::Application::shared().openURL(url);
  else
    goToQRVCWithURL(url);
}

void SliderViewController::goToQRVCWithURL(const std::string& url) {
  WebTabPage page = GXViewController::secondaryPage(url);
  page.showNavView = true;
  ui::ViewControllerPtr controller = GXViewController::webPageForScene("qrcode", page);
  // No page for the scene means the tap is only logged, and the card stays as it is.
  if (!controller) {
    fnd::log("privacy statement: the clause page cannot be shown");
    return;
  }
  controller->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presentViewController(controller, true);
}

}  // namespace qvb
