// The page controller's side of the secondary page: "QRCodeResult" from the
// side menu and "QRCodeResult12" from the root container.

#include "foundation/Text.h"
#include "foundation/Value.h"
#include "ui/AlertController.h"
#include "web/NavTitle.h"
#include "web/QRCodeResultController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

struct Result {
  std::string urlString, title;
};

// Any object that is not a JSON object gives two empty texts, so the handlers leave the title as
// it is and, on the shown page, end in an alert with an empty message.
Result readResult(const fnd::Notification& note) {
  if (!note.object.is_object()) return {};
  return {fnd::textOrEmpty(fnd::member(note.object, "urlString")),
          fnd::textOrEmpty(fnd::member(note.object, "title"))};
}

bool isHttp(const std::string& text) { return text.rfind("http", 0) == 0; }

}  // namespace

// The title is set before the shown-page test, so a page behind another tab is renamed too; the
// load or the alert is left to the page on screen.
void ViewController::QRCodeResult(const fnd::Notification& note) {
  Result result = readResult(note);
  if (!result.title.empty()) setNavTitle(*titleLabel_, result.title);
  if (!isShownTabPage()) return;
  if (isHttp(result.urlString)) {
    loadAddress(result.urlString);
    return;
  }
  auto alert = ui::AlertController::make("", result.urlString);
  alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
  presentViewController(alert, true);
}

// Takes the same steps as QRCodeResult, but a web address opens as a secondary page that is told
// which page it came from, instead of replacing what this page shows.
void ViewController::QRCodeResult12(const fnd::Notification& note) {
  Result result = readResult(note);
  if (!result.title.empty()) setNavTitle(*titleLabel_, result.title);
  if (!isShownTabPage()) return;
  if (isHttp(result.urlString)) {
    SecondaryPageOptions options;
    options.from = this;
    options.who = "launch advertisement";
    openSecondaryPage(result.urlString, options);
    return;
  }
  auto alert = ui::AlertController::make("", result.urlString);
  alert->addAction({"确定", ui::AlertAction::Style::Default, {}});
  presentViewController(alert, true);
}

}  // namespace qvb
