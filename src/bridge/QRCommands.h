#pragma once
// The QR commands: a code read by the camera scanner, from a photo the user
// picks or from a picture at an address. The text goes back to the page, or
// an address is opened and any other text shown, as the result mode says.

#include <memory>
#include <optional>
#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class QRCommands {
 public:
  QRCommands() = delete;

  static void qrcoder(const CommandCall& call);
  static void QRCodeAlbum(const CommandCall& call);
  static void QRCodeImgUrl(const CommandCall& call);

  // The wrapper's operations of the same names.
  static void getQRCallbackType(BridgeHost& host);
  static void jsScanQRCodeWithCallback(const CommandCall& call,
                                       const std::optional<std::string>& callbackName);
  static void QRCodeScanFinishiResult(const CommandCall& call, const std::string& result,
                                      const std::optional<std::string>& callbackName);
  static void jsQrcodeFormImg(const CommandCall& call, const std::string& callbackName);
  static void qrcodeFromIMGUrl(const CommandCall& call, const std::string& url,
                               const std::string& callbackName);

  // The page controller's scan function: the configured mode, then the
  // camera with the callback "qrResult".
  static void scanFromPage(const std::shared_ptr<BridgeHost>& host);

  // A body's "controlQRCodeResult" written as text: "(null)" when absent.
  static std::string modeOf(const CommandCall& call);
  // The three-way result: reply the text (mode "0"), open an address, or
  // show the text.
  static void threeWay(const CommandCall& call, const std::string& text, const std::string& callbackName,
                       const std::string& buttonTitle);
};

}  // namespace qvb
