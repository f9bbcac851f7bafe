#include "bridge/ShareCommands.h"

#include "bridge/BridgeHost.h"
#include "foundation/Log.h"
#include "services/social/AppIcon.h"
#include "services/social/PageImage.h"
#include "services/social/PeerReply.h"
#include "services/social/QQLoginAndShare.h"
#include "services/social/WBLoginAndShare.h"
#include "services/social/WXLoginAndShare.h"
#include "shell/AppContext.h"
#include "ui/Image.h"
#include "ui/ProgressHUD.h"

namespace qvb {

namespace {

// The share block of every outside app: "1" or "0" to the page's callback,
// while the wrapper lives.
ShareFinish shareBlock(const CommandCall& call, const std::string& callbackMethod) {
  return [call, callbackMethod](bool success) { call.replyTo(callbackMethod, success ? "1" : "0"); };
}

std::string bodyText(const CommandCall& call, std::string_view key) {
  return call.textForm(key).value_or("");
}

// The app icon as PNG (JPEG of quality 1.0 when PNG gives nothing).
fnd::Bytes appIconBytes(const std::string& name) {
  auto image = ui::Image::named(AppContext::current().bundle(), name, 1);
  if (!image) return {};
  auto png = image->pngData();
  return fnd::Bytes(png.empty() ? image->jpegData(1.0) : png);
}

// WeChat scene of a video or music share: "WEIXIN" chat, "WEIXIN_TIMELINE"
// moments.
std::optional<int> weChatScene(const std::string& platform) {
  if (platform == "WEIXIN") return 0;
  if (platform == "WEIXIN_TIMELINE") return 1;
  return std::nullopt;
}

// The progress indicator over the wrapper while a thumbnail loads.
std::shared_ptr<ui::ProgressHUD> showProgress(const CommandCall& call) {
  auto host = call.lockHost();
  auto* view = dynamic_cast<ui::View*>(host.get());
  return view ? ui::ProgressHUD::showHUDAddedTo(*view, true) : nullptr;
}

void hideProgress(const std::shared_ptr<ui::ProgressHUD>& hud) {
  if (hud) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(true);
  }
}

}  // namespace

bool ShareCommands::isPlatform(const std::string& platform) {
  return platform == "WEIXIN_TIMELINE" || platform == "WEIXIN" || platform == "QZONE" || platform == "QQ" ||
         platform == "SINA";
}

void ShareCommands::shareToPlatform(const CommandCall& call, const std::string& platform, const ShareMsg& msg,
                                    const std::optional<fnd::Bytes>& imageData, bool isLocal) {
  if (platform == "WEIXIN_TIMELINE" || platform == "WEIXIN") {
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, msg.callbackMethod);
    wx->shareWithTitle(msg.title, msg.content, msg.targetUrl, imageData, isLocal,
                       platform == "WEIXIN" ? 0 : 1, msg.imageurl.value_or(""));
  } else if (platform == "QZONE" || platform == "QQ") {
    auto qq = QQLoginAndShare::loginAndShare();
    qq->shareFinishi = shareBlock(call, msg.callbackMethod);
    if (platform == "QZONE")
      qq->qZoneShareWithUrl(msg.targetUrl, imageData, msg.title, msg.content, isLocal);
    else
      qq->qqShareWithUrl(msg.targetUrl, imageData, msg.title, msg.content, isLocal);
  } else if (platform == "SINA") {
    auto wb = WBLoginAndShare::loginAndShare();
    wb->shareFinishi = shareBlock(call, msg.callbackMethod);
    wb->shareWithTitle(msg.title, imageData, isLocal, msg.targetUrl, msg.content);
  }
}

void ShareCommands::ShareImgWithTxt(const CommandCall& call) {
  ShareMsg msg;
  msg.title = bodyText(call, "title");
  msg.imageurl = bodyText(call, "imageurl");
  msg.content = bodyText(call, "content");
  msg.targetUrl = bodyText(call, "targetUrl");
  msg.callbackMethod = call.callbackMethod();
  jsShareMsg(call, std::move(msg), call.text("platform").value_or(""));
}

// Rules 1 and 2: the page's own address as target, and the link's picture
// from its address or, without one, the app icon.
void ShareCommands::jsShareMsg(const CommandCall& call, ShareMsg msg, const std::string& platformType) {
  if (!isPlatform(platformType)) return;
  auto host = call.lockHost();
  if (!host) return;
  if (msg.targetUrl.empty()) msg.targetUrl = host->myWebView()->url();
  if (msg.imageurl.value_or("").empty()) {
    msg.imageurl = appIconFileName();
    shareToPlatform(call, platformType, msg, appIconBytes(*msg.imageurl), true);
    return;
  }
  PageImage::fetch(*msg.imageurl, [call, msg, platformType](std::optional<fnd::Bytes> bytes) {
    shareToPlatform(call, platformType, msg, bytes, false);
  });
}

void ShareCommands::ShareImgByPlatfrom(const CommandCall& call) {
  ShareMsg msg;
  msg.imageurl = bodyText(call, "imageurl");
  msg.callbackMethod = call.callbackMethod();
  jsShareImage(call, msg, call.text("platform").value_or(""));
}

void ShareCommands::jsShareImage(const CommandCall& call, const ShareMsg& msg, const std::string& platform) {
  if (!isPlatform(platform)) return;
  PageImage::fetch(msg.imageurl.value_or(""), [call, msg, platform](std::optional<fnd::Bytes> bytes) {
    shareToPlatform(call, platform, msg, bytes, false);
  });
}

void ShareCommands::ShareVideo(const CommandCall& call) {
  auto hud = showProgress(call);
  PageImage::fetch(bodyText(call, "thumbImgUrl"), [call, hud](std::optional<fnd::Bytes> thumb) {
    hideProgress(hud);
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    if (auto scene = weChatScene(call.text("platform").value_or("")))
      wx->shareVideoWithTitle(bodyText(call, "title"), bodyText(call, "description"),
                              bodyText(call, "videoUrl"), *scene, thumb);
  });
}

// The Part fetches the thumbnail a second time for music; one fetch serves.
void ShareCommands::ShareMusic(const CommandCall& call) {
  auto hud = showProgress(call);
  PageImage::fetch(bodyText(call, "thumbImgUrl"), [call, hud](std::optional<fnd::Bytes> thumb) {
    hideProgress(hud);
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    if (auto scene = weChatScene(call.text("platform").value_or("")))
      wx->shareMusicWithTitle(bodyText(call, "title"), bodyText(call, "description"),
                              bodyText(call, "musicUrl"), bodyText(call, "musicDataUrl"), *scene, thumb);
  });
}

void ShareCommands::shareApplet(const CommandCall& call) {
  PageImage::fetch(bodyText(call, "imageUrl"), [call](std::optional<fnd::Bytes> bytes) {
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    wx->shareMiniProgramWithPageUrl(bodyText(call, "pageUrl"), bodyText(call, "appletId"),
                                    bodyText(call, "path"), bodyText(call, "title"), bodyText(call, "desc"),
                                    bytes);
  });
}

void ShareCommands::OpenMiniProgram(const CommandCall& call) {
  auto wx = WXLoginAndShare::loginAndShare();
  wx->openMiniProgramFinishi = shareBlock(call, call.callbackMethod());
  int type = static_cast<int>(fnd::integerValue(fnd::member(call.body, "type")));
  wx->openMiniProgramWithName(bodyText(call, "name"), bodyText(call, "path"), type);
}

// No block is set and nothing is replied: a WeChat answer reaches the block
// the last WeChat share command left.
void ShareCommands::unishare(const CommandCall& call) {
  auto order = PeerReply::object(call.text("order").value_or(""));
  if (!order || fnd::textOrEmpty(fnd::member(*order, "provider")) != "weixin") return;
  auto wx = WXLoginAndShare::loginAndShare();
  const fnd::Value* typeValue = fnd::member(*order, "type");
  long long type = typeValue ? fnd::integerValue(typeValue) : 0;
  if (type == 0) {
    wx->shareWithImageAndTitle(*order);
    return;
  }
  if (type != 1 && type != 2) return;
  auto scene = WXLoginAndShare::sceneOf(fnd::textOrEmpty(fnd::member(*order, "scene")));
  if (!scene) return;
  if (type == 1)
    wx->shareWithTitle(fnd::textOrEmpty(fnd::member(*order, "summary")), *scene);
  else
    wx->shareWithImage(fnd::textOrEmpty(fnd::member(*order, "imageUrl")), *scene);
}

}  // namespace qvb
