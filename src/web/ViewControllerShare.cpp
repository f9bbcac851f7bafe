// Share data read from the shown page, the keyboard observers and the
// failure page's alerts.

#include <utility>

#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "ui/AlertController.h"
#include "web/ViewController.h"

namespace qvb {

namespace {

constexpr const char* kTitleScript = "document.getElementsByClassName('QVBTitle')[0].innerHTML";
constexpr const char* kImageScript = "document.getElementsByClassName('QVBimg')[0].src";
constexpr const char* kContentScript = "document.getElementsByClassName('QVBContent')[0].innerHTML";

// The result as text: nullopt for a failed script, a null or a value that is
// not text-like.
std::optional<std::string> resultText(const web::ScriptResult& result) {
  if (!result.ok()) return std::nullopt;
  return fnd::textValue(&result.value);
}

}  // namespace

// The description function, defined and called in a scope of its own: a
// page's own myFunction (and i) stay as they are.
const char* const ViewController::kDescriptionScript =
    "(function(){function myFunction() {var meta = document.getElementsByTagName('meta');var share_desc = "
    "'';for(var i in meta){if(typeof "
    "meta[i].name!='undefined'&&meta[i].name.toLowerCase()=='description'){share_desc = "
    "meta[i].content;}}return share_desc;}return myFunction();})();";

// Each step runs in the completion of the one before; the block runs once,
// after the last.
void ViewController::getshareMsg(std::function<void(const ShareMsg&)> block) {
  auto shared = std::make_shared<std::function<void(const ShareMsg&)>>(std::move(block));
  std::weak_ptr<ViewController> weak = self();
  myWebView_->myWebView()->evaluateJavaScript(kTitleScript, [weak, shared](const web::ScriptResult& result) {
    auto strong = weak.lock();
    if (!strong) return;
    std::string title;
    if (auto text = resultText(result))
      title = *text;
    else
      title = strong->myWebView_->myWebView()->title();
    strong->myWebView_->myWebView()->evaluateJavaScript(
        kImageScript, [weak, shared, title = std::move(title)](const web::ScriptResult& result) {
          auto strong = weak.lock();
          if (!strong) return;
          // No element: no image address; an element without one: empty.
          std::optional<std::string> image;
          if (result.ok()) image = fnd::textValue(&result.value).value_or("");
          strong->shareContentStep(title, std::move(image), shared);
        });
  });
}

void ViewController::shareContentStep(std::string title, std::optional<std::string> image,
                                      const std::shared_ptr<std::function<void(const ShareMsg&)>>& block) {
  std::weak_ptr<ViewController> weak = self();
  myWebView_->myWebView()->evaluateJavaScript(
      kContentScript,
      [weak, title = std::move(title), image = std::move(image), block](const web::ScriptResult& r) {
        auto strong = weak.lock();
        if (!strong) return;
        auto content = resultText(r);
        if (content && !content->empty()) {
          if (*block) (*block)(strong->makeShareMsg(title, image, *content));
          return;
        }
        strong->shareDescriptionStep(title, image, block);
      });
}

void ViewController::shareDescriptionStep(
    std::string title, std::optional<std::string> image,
    const std::shared_ptr<std::function<void(const ShareMsg&)>>& block) {
  std::weak_ptr<ViewController> weak = self();
  myWebView_->myWebView()->evaluateJavaScript(
      kDescriptionScript,
      [weak, title = std::move(title), image = std::move(image), block](const web::ScriptResult& r) {
        auto strong = weak.lock();
        if (!strong) return;
        std::string content = resultText(r).value_or("");
        if (content.empty()) content = title;
        if (*block) (*block)(strong->makeShareMsg(title, image, content));
      });
}

ShareMsg ViewController::makeShareMsg(std::string title, std::optional<std::string> image,
                                      std::string content) {
  ShareMsg msg;
  msg.title = std::move(title);
  msg.imageurl = std::move(image);
  msg.content = std::move(content);
  msg.targetUrl = myWebView_->myWebView()->url();
  return msg;
}

// A page that scrolled for the keyboard returns to where it was.
void ViewController::keyboardWillShow() {
  if (myWebView_ && myWebView_->myWebView())
    keyBoardPoint = myWebView_->myWebView()->scrollView().contentOffset();
}

void ViewController::keyboardWillHide() {
  if (myWebView_ && myWebView_->myWebView())
    myWebView_->myWebView()->scrollView().setContentOffset(keyBoardPoint);
}

void ViewController::runJavaScriptAlertPanel(web::WebView&, const std::string& message, const web::FrameInfo&,
                                             std::function<void()> completionHandler) {
  std::string button(fnd::trimWhitespaceAndNewlines(configText("alert_sure_ios")));
  if (button.empty()) button = "确定";
  auto once = std::make_shared<std::function<void()>>(std::move(completionHandler));
  auto alert = ui::AlertController::make(message, "", ui::AlertController::Style::Alert);
  alert->addAction({button, ui::AlertAction::Style::Cancel, [once](const ui::AlertAction&) {
                      if (auto done = std::exchange(*once, {})) done();
                    }});
  alert->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  presentViewController(alert, true);
  // A page waits on its alert: one that cannot be shown is answered at once.
  if (presentedViewController() != alert)
    if (auto done = std::exchange(*once, {})) done();
}

}  // namespace qvb
