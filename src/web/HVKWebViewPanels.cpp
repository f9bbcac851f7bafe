// The page's alert, confirm and prompt as native alerts.
//
// A page waits for its panel's answer, so a panel that cannot show (the
// wrapper on no window, its host already presenting) answers at once as
// dismissed, and one still open when the wrapper goes is answered then:
// no page waits for ever.

#include <vector>

#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "ui/AlertController.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "web/HVKWebView.h"

namespace qvb {

namespace {

// A configured dialog text, trimmed; the default when that leaves nothing.
std::string dialogText(std::string_view key, const char* fallback) {
  std::string text(fnd::trimWhitespaceAndNewlines(configText(key)));
  return text.empty() ? fallback : text;
}

// The first answer counts; later ones (a tap after the wrapper went) do
// nothing.
template <class T>
struct PanelAnswer {
  std::function<void(T)> completion;
  void operator()(T value) {
    auto c = std::move(completion);
    completion = nullptr;
    if (c) c(std::move(value));
  }
};

// The answer the alert's buttons give, and the dismissal the wrapper gives
// when it goes first.
template <class T>
std::shared_ptr<PanelAnswer<T>> keepPanel(
    std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>>& openPanels,
    std::function<void(T)> completion, T dismissed) {
  std::erase_if(openPanels, [](const auto& open) { return open.first.expired(); });
  auto answer = std::make_shared<PanelAnswer<T>>(PanelAnswer<T>{std::move(completion)});
  std::weak_ptr<PanelAnswer<T>> weak = answer;
  openPanels.emplace_back(answer, [weak, dismissed] {
    if (auto open = weak.lock()) (*open)(dismissed);
  });
  return answer;
}

}  // namespace

ui::ViewController* HVKWebView::panelPresenter() const {
  ui::ViewController* host = viewController();
  if (!host || !host->isViewLoaded() || !host->view()->window()) {
    fnd::log("HVKWebView: a page's panel answered as dismissed, the page is on no window");
    return nullptr;
  }
  if (host->presentedViewController()) {
    fnd::log("HVKWebView: a page's panel answered as dismissed, the page's controller is presenting");
    return nullptr;
  }
  return host;
}

void HVKWebView::runJavaScriptAlertPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                                         std::function<void()> completionHandler) {
  auto* host = panelPresenter();
  if (!host) return completionHandler();
  auto answer = keepPanel<bool>(
      openPanels_, [done = std::move(completionHandler)](bool) { done(); }, true);
  auto alert = ui::AlertController::make(message, "", ui::AlertController::Style::Alert);
  alert->addAction({dialogText("alert_sure_ios", "确定"), ui::AlertAction::Style::Cancel,
                    [answer](const ui::AlertAction&) { (*answer)(true); }});
  host->presentViewController(alert, true);
}

void HVKWebView::runJavaScriptConfirmPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                                           std::function<void(bool)> completionHandler) {
  auto* host = panelPresenter();
  if (!host) return completionHandler(false);
  auto answer = keepPanel<bool>(openPanels_, std::move(completionHandler), false);
  auto alert = ui::AlertController::make(message, "", ui::AlertController::Style::Alert);
  alert->addAction({dialogText("alert_cancel_ios", "取消"), ui::AlertAction::Style::Cancel,
                    [answer](const ui::AlertAction&) { (*answer)(false); }});
  alert->addAction({dialogText("alert_sure_ios", "确定"), ui::AlertAction::Style::Default,
                    [answer](const ui::AlertAction&) { (*answer)(true); }});
  host->presentViewController(alert, true);
}

void HVKWebView::runJavaScriptTextInputPanel(
    web::WebView&, const std::string& prompt, const std::string& defaultText, const web::FrameInfo&,
    std::function<void(std::optional<std::string>)> completionHandler) {
  auto* host = panelPresenter();
  if (!host) return completionHandler(std::nullopt);
  auto answer =
      keepPanel<std::optional<std::string>>(openPanels_, std::move(completionHandler), std::nullopt);
  auto alert = ui::AlertController::make(prompt, "", ui::AlertController::Style::Alert);
  // The page's default is a hint only: confirming untouched answers "".
  alert->addTextField([&defaultText](ui::TextField& field) { field.setPlaceholder(defaultText); });
  std::weak_ptr<ui::AlertController> weakAlert = alert;
  alert->addAction({dialogText("alert_sure_ios", "确定"), ui::AlertAction::Style::Default,
                    [answer, weakAlert](const ui::AlertAction&) {
                      auto shown = weakAlert.lock();
                      (*answer)(shown && !shown->textFields().empty() ? shown->textFields()[0]->text() : "");
                    }});
  host->presentViewController(alert, true);
}

void HVKWebView::answerOpenPanels() {
  auto open = std::move(openPanels_);
  openPanels_.clear();
  for (auto& entry : open) entry.second();
}

}  // namespace qvb
