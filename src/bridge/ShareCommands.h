#pragma once
// The share commands: a link, a picture, a video, a music track or a
// mini-program card to WeChat, QQ or Weibo, a text to WeChat, and opening a
// mini-program. Pictures a page names are fetched off the main thread; the
// outside app's answer reaches the page through the wrapper's share block.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeCommands.h"
#include "bridge/BridgeHost.h"
#include "foundation/Value.h"
#include "services/social/ShareMsg.h"
#include "ui/Image.h"
#include "views/YPopView.h"

namespace qvb {

class ShareCommands {
 public:
  ShareCommands() = delete;

  static void ShareImgWithTxt(const CommandCall& call);
  static void ShareImgByPlatfrom(const CommandCall& call);
  static void ShareVideo(const CommandCall& call);
  static void ShareMusic(const CommandCall& call);
  static void shareApplet(const CommandCall& call);
  static void OpenMiniProgram(const CommandCall& call);
  static void unishare(const CommandCall& call);
  static void share(const CommandCall& call);
  static void shareImage(const CommandCall& call);
  static void systemShare(const CommandCall& call);
  static void systemShareTxt(const CommandCall& call);
  static void systemShareImg(const CommandCall& call);
  static void ShareMultiImage(const CommandCall& call);
  static void systemShareImgs(const CommandCall& call);
  static void shareCutImage(const CommandCall& call);
  static void ShareCImgByPlatform(const CommandCall& call);

  // A picture of the app's windows, upright at the screen's current size
  // and pixel scale, also saved to the photo album; the completion runs on
  // the main thread once the pages have been drawn.
  static void screenshot(std::function<void(ui::ImagePtr)> completion);

  // The wrapper's operations of the same names.
  static void jsShareMsg(const CommandCall& call, ShareMsg msg, const std::string& platformType);
  static void jsShareImage(const CommandCall& call, const ShareMsg& msg, const std::string& platform);

  // The page controller's share function: the link panel for the page's
  // share data, behind the share switch.
  static void shareFromPage(const std::shared_ptr<BridgeHost>& host, ShareMsg msg);

  // The link panel and the image panel.
  static void jsShareMsg(const CommandCall& call, ShareMsg msg);
  static void jsShareImage(const CommandCall& call, const ShareMsg& msg);

  // The panel's entries, in panel order, for a link panel or not.
  static std::vector<YItemPtr> panelItems(bool linkPanel);

  // Whether `platform` is one of the five platform texts (exact case).
  static bool isPlatform(const std::string& platform);
  // Sends a filled request to one platform and sets that wrapper's share
  // block to answer the request's callback; an unknown platform does
  // nothing.
  static void shareToPlatform(const CommandCall& call, const std::string& platform, const ShareMsg& msg,
                              const std::optional<fnd::Bytes>& imageData, bool isLocal);
};

}  // namespace qvb
