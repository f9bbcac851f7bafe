// The menu a long press on a picture or a link opens: save the picture,
// read a code in it, copy addresses, open the link in the outside browser.
//
// The picture is loaded, decoded and searched off the main thread (a slow
// page address would otherwise hold every window); the menu is built back on
// the main queue, and only for the newest press.

#include <cstdio>

#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/Value.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoLibrary.h"
#include "ui/ViewController.h"
#include "web/HVKWebView.h"
#include "web/LongPressPicture.h"

namespace qvb {

namespace {

// The element under the point, or inside a frame the element at the same
// point of the frame's document: its picture's source and the link of it or
// its nearest ancestor with one.
std::string hitTestScript(ui::Point point) {
  // The two %f are the only conversions, so a percent sign added to the script must be doubled. A
  // frame from another origin refuses access to its document; the script then throws, and
  // handleLongPress logs it without a menu.
  static constexpr const char* kScript =
      "function ab(x,y){var e = document.elementFromPoint(x,y);if(e.tagName == 'IFRAME'){e = "
      "e.contentWindow.document.elementFromPoint(x, y);};var objUrl={'imgUrl':'','hrefUrl':''};if "
      "(e.tagName == 'IMG' && e.src) {objUrl.imgUrl = e.src}; while(e){if(e.href){objUrl.hrefUrl = "
      "e.href;break;};e = e.parentNode;};return objUrl};ab(%f,%f);";
  // The script and both coordinates must fit in 511 characters, since snprintf cuts off the rest;
  // a longer script needs a larger buffer. A point of 12.5 and 40 ends the text with
  // "ab(12.500000,40.000000);".
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, kScript, point.x, point.y);
  return buffer;
}

// A menu entry's title: the fixed text, or the configuration's (which has no
// default).
std::string entryTitle(bool fixed, const char* fixedText, std::string_view key) {
  return fixed ? std::string(fixedText) : configText(key);
}

}  // namespace

// The two member names must match those of the object built in hitTestScript.
LongPressTarget LongPressTarget::fromScriptResult(const fnd::Value& value) {
  LongPressTarget target;
  target.imgUrl = fnd::textOrEmpty(fnd::member(value, "imgUrl"));
  target.hrefUrl = fnd::textOrEmpty(fnd::member(value, "hrefUrl"));
  return target;
}

void HVKWebView::handleLongPress(ui::GestureRecognizer& recognizer) {
  // A recognizer goes through several states in one press; taking only the first gives one menu
  // per press.
  if (recognizer.state() != ui::GestureState::Began) return;
  if (configOn("ShieldLongPress")) return;
  std::shared_ptr<web::WebView> webView = myWebView();
  if (!webView) return;
  ui::Point point = recognizer.locationInView(webView.get());
  // Each accepted press gets a new number, and the script's answer counts only while that number
  // is the newest. If press 5 begins before the page answers press 4, the answer to 4 is dropped.
  const unsigned press = ++longPressGeneration_;
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  webView->evaluateJavaScript(hitTestScript(point), [weak, press](const web::ScriptResult& result) {
    auto self = weak.lock();
    if (!self || self->longPressGeneration_ != press) return;
    if (!result.ok()) {
      fnd::log("long press: the page did not say what lies under the press");
      return;
    }
    self->longPressOn(LongPressTarget::fromScriptResult(result.value));
  });
}

// A picture takes precedence, and its link, if it has one, goes into the same menu. A link alone
// needs no loading and gets its menu at once; with neither, nothing opens.
void HVKWebView::longPressOn(const LongPressTarget& target) {
  if (!target.imgUrl.empty()) {
    // True for a picture inside a link. showImageMenu uses it twice over: for the built-in titles
    // instead of configured ones, and to offer the entries that need the link.
    const bool fixedTexts = !target.hrefUrl.empty();
    // Loading the picture is a second wait, so the number is checked again when it ends.
    const unsigned press = longPressGeneration_;
    std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
    LongPressPicture::load(
        target.imgUrl, [weak, press, target, fixedTexts](const std::shared_ptr<LongPressPicture>& picture) {
          auto self = weak.lock();
          if (!self) return;
          if (self->longPressGeneration_ != press) {
            fnd::log("long press: a newer press came first; no menu for this one");
            return;
          }
          self->showImageMenu(target, fixedTexts, picture);
        });
    return;
  }
  if (!target.hrefUrl.empty()) showLinkMenu(target.hrefUrl);
}

void HVKWebView::showImageMenu(const LongPressTarget& target, bool fixedTexts,
                               const std::shared_ptr<LongPressPicture>& picture) {
  const bool qcode = configOn("is_qcode");
  const bool save = configOn("longClickSaveImage");
  // An unreadable picture ends the menu only if saving or code reading is switched on. With both
  // off, the entries that copy or open addresses can still be offered. The picture object itself
  // must not be null here, only its image may be.
  if (!picture->image && (qcode || save)) {
    fnd::log("long press: the picture could not be read");
    showMessage("读取图片失败");
    return;
  }
  // Kept for the save entry, which runs after this method has returned. An unreadable picture
  // clears the one kept from an earlier press.
  saveImage_ = picture->image ? picture : nullptr;
  const std::string code = picture->code.value_or("");

  auto sheet = ui::AlertController::make("", "", ui::AlertController::Style::ActionSheet);
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  if (save)
    sheet->addAction({entryTitle(fixedTexts, "保存图片", "longclick save_ image"),
                      ui::AlertAction::Style::Default, [weak](const ui::AlertAction&) {
                        if (auto self = weak.lock()) self->saveLongPressedImage();
                      }});
  // An empty code means none was found, so the entry is left out. The code is captured by value
  // because the tap comes later.
  if (!code.empty() && qcode)
    sheet->addAction({entryTitle(fixedTexts, "二维码识别", "longclick_ grcode"),
                      ui::AlertAction::Style::Default, [weak, code](const ui::AlertAction&) {
                        if (auto self = weak.lock()) self->handleQRCodeResult(code);
                      }});
  if (configOn("longClickCopyImageUrl"))
    sheet->addAction(
        {entryTitle(fixedTexts, "复制图片网址", "longclick_ copy_ imageurl"), ui::AlertAction::Style::Default,
         [url = target.imgUrl](const ui::AlertAction&) { ui::Pasteboard::general().setString(url); }});
  // Without a link hrefUrl is empty, so the two link entries depend on fixedTexts as well as on
  // their switches.
  if (fixedTexts && configOn("JSControlOpenUrl"))
    sheet->addAction(
        {"浏览器打开", ui::AlertAction::Style::Default, [weak, url = target.hrefUrl](const ui::AlertAction&) {
           if (auto self = weak.lock()) self->openWithUrl(url);
         }});
  if (fixedTexts && configOn("longClickCopyUrl"))
    sheet->addAction(
        {"复制网址", ui::AlertAction::Style::Default,
         [url = target.hrefUrl](const ui::AlertAction&) { ui::Pasteboard::general().setString(url); }});
  presentLongPressMenu(sheet, entryTitle(fixedTexts, "取消", "longclick_ cance"));
}

void HVKWebView::showLinkMenu(const std::string& hrefUrl) {
  auto sheet = ui::AlertController::make("", "", ui::AlertController::Style::ActionSheet);
  std::weak_ptr<HVKWebView> weak = std::static_pointer_cast<HVKWebView>(shared_from_this());
  // The configuration keys have spaces inside them and are looked up exactly as written, so
  // tidying them here would lose the configured titles.
  if (configOn("JSControlOpenUrl"))
    sheet->addAction({configText("longclick browser_ open"), ui::AlertAction::Style::Default,
                      [weak, hrefUrl](const ui::AlertAction&) {
                        if (auto self = weak.lock()) self->openWithUrl(hrefUrl);
                      }});
  if (configOn("longClickCopyUrl"))
    sheet->addAction({configText("longclick copy_ url"), ui::AlertAction::Style::Default,
                      [hrefUrl](const ui::AlertAction&) { ui::Pasteboard::general().setString(hrefUrl); }});
  presentLongPressMenu(sheet, configText("longclick_ cance"));
}

void HVKWebView::presentLongPressMenu(const std::shared_ptr<ui::AlertController>& sheet,
                                      const std::string& cancelTitle) {
  // Tested before the cancel entry is added; afterwards the list would never be empty and a menu
  // with nothing but cancel could open.
  if (sheet->actions().empty()) return;
  sheet->addAction({cancelTitle, ui::AlertAction::Style::Cancel, {}});
  ui::ViewController* host = viewController();
  // isViewLoaded comes first so that asking for the view doesn't make the controller load it.
  if (!host || !host->isViewLoaded() || !host->view()->window()) {
    fnd::log("long press: no menu, the page is on no window");
    return;
  }
  // A controller presents one other controller at a time, so the menu gives way to what is already
  // shown.
  if (host->presentedViewController()) {
    fnd::log("long press: no menu, the page's controller is presenting");
    return;
  }
  host->presentViewController(sheet, true);
}

void HVKWebView::saveLongPressedImage() {
  auto picture = saveImage_;
  if (!picture || !picture->image) return;
  // The album names the file and writes it whole, off the main thread.
  ui::PhotoLibrary::shared().saveImageData(picture->bytes, [](const ui::PhotoLibrary::SaveResult& saved) {
    if (!saved.ok()) fnd::log("long press: the picture was not saved: " + saved.error);
  });
}

// "qrCallbackType" "0" gives the code to the page as "qrResult". Otherwise a code starting with
// "http" is opened in the current web view, and any other text is shown in an alert.
void HVKWebView::handleQRCodeResult(const std::string& code) {
  bridge_.controlQRCodeResult = configText("qrCallbackType");
  std::shared_ptr<web::WebView> webView = myWebView();
  if (bridge_.controlQRCodeResult == "0") {
    JSSDKManager::callBackWebView(webView, "qrResult", code);
    return;
  }
  if (code.rfind("http", 0) == 0) {
    // An address that loadableAddress turns down is dropped here and doesn't fall through to the
    // alert.
    if (webView && fnd::loadableAddress(code, "QR code")) webView->loadRequest(web::Request(code));
    return;
  }
  std::make_shared<ui::AlertView>("", code, "确定")->show();
}

}  // namespace qvb
