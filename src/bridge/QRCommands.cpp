/*
 * Reads a QR code from the camera, a picked photo or a picture at an address, and brings each
 * result to threeWay, which replies it, opens it or shows it. The result mode lives in the host's
 * bridge state and is read when the result arrives, so it has to be set before a scan begins.
 * Camera and photo results come through a ScanAnswer, which holds a copy of the command call.
 * Pictures at an address are decoded on the picture queue and posted back to the run loop.
 */
#include "bridge/QRCommands.h"

#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "core/PictureQueue.h"
#include "foundation/AddressRules.h"
#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "services/scan/BarCodeViewController.h"
#include "services/social/PageImage.h"
#include "ui/AlertView.h"
#include "ui/BarcodeReader.h"
#include "ui/ImagePickerController.h"
#include "ui/ProgressHUD.h"

namespace qvb {

namespace {

// The wrapper's side of the scanner and of the photo picker.
class ScanAnswer : public QRCodeDelegate, public ui::ImagePickerControllerDelegate {
 public:
  // The call refers to its host weakly, so an open scanner or picker does not keep the page alive;
  // each result locks the host again.
  explicit ScanAnswer(CommandCall call) : call_(std::move(call)) {}

  void QRCodeScanFinishiResult(const std::string& result,
                               const std::optional<std::string>& callbackName) override {
    // The class name is needed here: without it, lookup would stop at this method, which has the
    // same name.
    QRCommands::QRCodeScanFinishiResult(call_, result, callbackName);
  }
  void imagePickerController(ui::ImagePickerController& picker,
                             const ui::ImagePickerMediaInfo& info) override {
    // The picker closes first, so it goes away even when the host no longer exists.
    picker.dismissViewControllerAnimated(true);
    auto host = call_.lockHost();
    if (!host) return;
    // A pick without an original image counts as an empty text, the same as a picture in which no
    // code is found.
    std::string text = info.originalImage ? BarCodeViewController::QRCodeWithImg(*info.originalImage) : "";
    QRCommands::threeWay(call_, text, host->bridgeState().qrcoderCallbackName, "确定");
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }

 private:
  CommandCall call_;
};

// Something shown over the page (an open scanner or picker) refuses another,
// as the platform refuses its presentation: the one on screen keeps its
// callback, mode and delegate.
bool refusedOverShown(const CommandCall& call, const char* command) {
  auto host = call.lockHost();
  ui::ViewController* from = host ? host->viewController() : nullptr;
  // The root ancestor is asked because a controller nested in others does not itself hold what
  // covers the page. Without a controller nothing is refused here; the commands make their own
  // check before they present.
  if (!from || !from->rootAncestor()->presentedViewController()) return false;
  fnd::log(std::string(command) + ": refused, the page already shows " +
           from->rootAncestor()->presentedViewController()->className());
  return true;
}

void setMode(const CommandCall& call) {
  if (auto host = call.lockHost()) host->bridgeState().controlQRCodeResult = QRCommands::modeOf(call);
}

}  // namespace

std::string QRCommands::modeOf(const CommandCall& call) {
  // The text "(null)" is neither "0" nor empty, so a page that names no mode gets its addresses
  // opened and other text shown.
  return call.textForm("controlQRCodeResult").value_or("(null)");
}

void QRCommands::threeWay(const CommandCall& call, const std::string& text, const std::string& callbackName,
                          const std::string& buttonTitle) {
  auto host = call.lockHost();
  if (!host) return;
  // Mode "0" replies whatever was read, even an empty text. In the other modes the callback name
  // is not used.
  if (host->bridgeState().controlQRCodeResult == "0") {
    call.replyTo(callbackName, text);
  } else if (text.rfind("http", 0) == 0) {
    // Text that begins with "http" but is not accepted as loadable is neither opened nor shown.
    if (fnd::loadableAddress(text, "QR code")) host->myWebView()->loadRequest(web::Request(text));
  } else {
    std::make_shared<ui::AlertView>("", text, buttonTitle)->show();
  }
}

void QRCommands::qrcoder(const CommandCall& call) {
  // The refusal comes before setMode, since the mode belongs to the scan already on screen and is
  // read when that one ends.
  if (refusedOverShown(call, "qrcoder")) return;
  setMode(call);
  jsScanQRCodeWithCallback(call, call.text("callbackMethod"));
}

void QRCommands::getQRCallbackType(BridgeHost& host) {
  // A scan started by the app has no page body to take the mode from, so the configuration
  // supplies it.
  host.bridgeState().controlQRCodeResult = configText("qrCallbackType");
}

void QRCommands::jsScanQRCodeWithCallback(const CommandCall& call,
                                          const std::optional<std::string>& callbackName) {
  auto host = call.lockHost();
  if (!host) return;
  // The setting is tested before the authorization, so no camera permission is asked for while
  // scanning is turned off.
  if (!configOn("is_qcode")) {
    std::make_shared<ui::AlertView>("提示", "没有开启扫码功能", "确定")->show();
    return;
  }
  if (!host->checkAuthStatus()) return;
  ui::ViewController* from = host->viewController();
  if (!from) return;
  // The answer lives with its scanner: a second scan cannot take the open
  // scanner's result away.
  auto answer = std::make_shared<ScanAnswer>(call);
  auto scanner = std::make_shared<BarCodeViewController>();
  scanner->delegate = answer;
  scanner->delegateOwner = answer;
  scanner->callBackName = callbackName;
  scanner->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  from->presentViewController(scanner, true);
}

void QRCommands::QRCodeScanFinishiResult(const CommandCall& call, const std::string& result,
                                         const std::optional<std::string>& callbackName) {
  auto host = call.lockHost();
  if (!host) return;
  // A reference, so the default "1" is written into the bridge state, where threeWay reads it
  // next.
  std::string& mode = host->bridgeState().controlQRCodeResult;
  if (mode.empty()) mode = "1";
  // Trimming makes a configured title of blanks count as none, and the default title is used.
  std::string button(fnd::trimWhitespaceAndNewlines(configText("qrcode_sure_ios")));
  if (button.empty()) button = "确定";
  std::string name = callbackName.value_or("");
  // The default name applies only when no name was given: in mode "0" an absent one becomes
  // "qrcodeCallback", while an empty one stays empty.
  if (mode == "0" && !callbackName) name = "qrcodeCallback";
  threeWay(call, result, name, button);
}

void QRCommands::QRCodeAlbum(const CommandCall& call) {
  if (refusedOverShown(call, "QRCodeAlbum")) return;
  setMode(call);
  jsQrcodeFormImg(call, call.callbackMethod());
}

void QRCommands::jsQrcodeFormImg(const CommandCall& call, const std::string& callbackName) {
  auto host = call.lockHost();
  if (!host) return;
  // Kept in the bridge state because the picker's answer takes the name from there once a photo is
  // chosen.
  host->bridgeState().qrcoderCallbackName = callbackName;
  ui::ViewController* from = host->viewController();
  if (!from) return;
  auto answer = std::make_shared<ScanAnswer>(call);
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
  picker->setDelegate(answer);
  picker->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  from->presentViewController(picker, true);
  // The bridge state keeps the answer alive while the picker is open. It is stored only if the
  // picker really was presented; otherwise the answer of a picker already on screen would be
  // dropped.
  if (picker->presentingViewController()) host->bridgeState().qrDelegate = answer;
}

void QRCommands::QRCodeImgUrl(const CommandCall& call) {
  setMode(call);
  qrcodeFromIMGUrl(call, call.textForm("url").value_or(""), call.callbackMethod());
}

void QRCommands::qrcodeFromIMGUrl(const CommandCall& call, const std::string& url,
                                  const std::string& callbackName) {
  auto host = call.lockHost();
  // A host that is gone or is not a view gives null here, and the fetch then runs without an
  // indicator.
  auto* view = dynamic_cast<ui::View*>(host.get());
  auto hud = view ? ui::ProgressHUD::showHUDAddedTo(*view, true) : nullptr;
  PageImage::fetch(url, [call, callbackName, hud](const std::optional<fnd::Bytes>& bytes) {
    if (hud) {
      hud->setRemoveFromSuperViewOnHide(true);
      hud->hideAnimated(true);
    }
    // Decoded and searched off the main thread; the answer comes back to it.
    AppContext& ctx = AppContext::current();
    // The run loop is taken by reference before the work leaves this thread, so the context is not
    // looked up from the queue. The bytes are captured by value because the fetch callback returns
    // before they are decoded.
    PictureQueue::of(ctx).async([call, callbackName, bytes, &loop = ctx.runLoop()] {
      std::string text;
      if (bytes) {
        std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto code = ui::BarcodeReader::readImageData(data, ui::BarcodeReader::Mode::QRCodeOnly))
          text = code->text;
      }
      // A failed fetch or a picture without a code arrives here as an empty text, so a page in
      // mode "0" still gets an answer.
      loop.post([call, callbackName, text] { threeWay(call, text, callbackName, "确定"); });
    });
  });
}

void QRCommands::scanFromPage(const std::shared_ptr<BridgeHost>& host) {
  if (!host) return;
  // The mode is set first, because the call built below has no body from which it could be read.
  getQRCallbackType(*host);
  CommandCall call;
  call.host = host->weakBridgeHost();
  jsScanQRCodeWithCallback(call, std::string("qrResult"));
}

}  // namespace qvb
