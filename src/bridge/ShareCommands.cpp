/*
 * Turns the page's share commands into requests and sends them to WeChat, QQ, Weibo or the
 * system's share sheet. Some commands show a panel, whose request and picture wait in a
 * PanelContext until the user chooses; others name the platform and go directly to
 * shareToPlatform. Pictures arrive through callbacks, which carry a copy of the call and find the
 * host again when they run. The outside apps answer through a finish block on a shared object for
 * each app, so a newer share replaces the block of an older one.
 */
#include "bridge/ShareCommands.h"

#include "bridge/AppWindowHost.h"
#include "bridge/BridgeHost.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "services/login/PeerReply.h"
#include "services/login/QQLoginAndShare.h"
#include "services/login/WBLoginAndShare.h"
#include "services/login/WXLoginAndShare.h"
#include "services/login/WXShareImages.h"
#include "services/social/AppIcon.h"
#include "services/social/PageImage.h"
#include "shell/ReadUrlScheme.h"
#include "ui/ActivityViewController.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoLibrary.h"
#include "ui/ProgressHUD.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "ui/WindowSnapshot.h"

namespace qvb {

namespace {

// The share block of every outside app: "1" or "0" to the page's callback,
// while the wrapper lives.
ShareFinish shareBlock(const CommandCall& call, const std::string& callbackMethod) {
  // The callback name is captured apart from the call, since a share started by the app has a call
  // without a body and its name comes from the request.
  return [call, callbackMethod](bool success) { call.replyTo(callbackMethod, success ? "1" : "0"); };
}

std::string bodyText(const CommandCall& call, std::string_view key) {
  // An absent key and an empty text look the same from here on; systemShare reads its body
  // directly because it treats them differently.
  return call.textForm(key).value_or("");
}

// WeChat scene of a video or music share: "WEIXIN" chat, "WEIXIN_TIMELINE"
// moments.
std::optional<int> weChatScene(const std::string& platform) {
  if (platform == "WEIXIN") return 0;
  if (platform == "WEIXIN_TIMELINE") return 1;
  // Any other platform gives no scene, and the video and music commands then send nothing.
  return std::nullopt;
}

// The progress indicator over the wrapper while a thumbnail loads.
std::shared_ptr<ui::ProgressHUD> showProgress(const CommandCall& call) {
  auto host = call.lockHost();
  auto* view = dynamic_cast<ui::View*>(host.get());
  // Null when the host is gone or is not a view; hideProgress accepts that.
  return view ? ui::ProgressHUD::showHUDAddedTo(*view, true) : nullptr;
}

void hideProgress(const std::shared_ptr<ui::ProgressHUD>& hud) {
  if (hud) {
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAnimated(true);
  }
}

void showAlert(const std::string& title, const std::string& message) {
  std::make_shared<ui::AlertView>(title, message, "确定")->show();
}

// An app counts as set up only when its identifier is present and not empty.
bool configured(const std::optional<std::string>& id) { return id && !id->empty(); }

// Tests the first four letters and nothing more, so it accepts "https" as well but does not prove
// that the text is an address.
bool startsWithHttp(const std::string& text) { return text.rfind("http", 0) == 0; }

// Presentation rule P: full screen, animated, from the wrapper's controller
// (every profile here is a phone's).
void presentSheet(const CommandCall& call, std::vector<ui::ActivityItem> items) {
  auto host = call.lockHost();
  ui::ViewController* from = host ? host->viewController() : nullptr;
  // With no controller to present from, the sheet is dropped without a message.
  if (!from) return;
  auto sheet = std::make_shared<ui::ActivityViewController>(std::move(items));
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  from->presentViewController(sheet, true);
}

// A page text as it reads in the page's charset; one that is not valid
// percent-encoding stays as it is ("满100%减").
std::string decodedText(const std::string& text, bool utf8) {
  // Every charset but UTF-8 is read as GB18030, which also covers pages in GBK and GB2312.
  auto decoded = fnd::percentDecode(text, utf8 ? fnd::TextEncoding::Utf8 : fnd::TextEncoding::Gb18030);
  return decoded ? *decoded : text;
}

// What the panel's select action reads: the request (which the charset
// answer may still change), the picture and its kind.
struct PanelContext {
  // A copy owned by the panel, so decoding its texts leaves the caller's request alone.
  ShareMsg msg;
  std::optional<fnd::Bytes> imageData;
  // True when the picture comes from the app's own bundle and not from an address or a screenshot.
  bool isLocal = false;
  // False for panels that share just a picture: the browser and copy entries are left out, and the
  // system sheet gets no title or link.
  bool linkPanel = true;
  ui::ImagePtr screenshot;  // the screenshot panel's own picture
};

void panelChoice(const CommandCall& call, const std::shared_ptr<PanelContext>& context,
                 const YItemPtr& item) {
  // A group has no share target of its own, so choosing one is logged and ends here.
  if (item->isGroup()) {
    fnd::log("share panel: a group was chosen");
    return;
  }
  // Refers to the context itself, so the texts are read as they stand at the moment of the choice,
  // decoded if the charset has arrived by then.
  const ShareMsg& msg = context->msg;
  // The titles are the only link between this chain and panelItems: one changed in just one of the
  // two places would make its entry do nothing.
  const std::string& title = item->title;
  if (title == "朋友圈")
    ShareCommands::shareToPlatform(call, "WEIXIN_TIMELINE", msg, context->imageData, context->isLocal);
  else if (title == "微信好友")
    ShareCommands::shareToPlatform(call, "WEIXIN", msg, context->imageData, context->isLocal);
  else if (title == "QQ空间")
    ShareCommands::shareToPlatform(call, "QZONE", msg, context->imageData, context->isLocal);
  else if (title == "QQ好友")
    ShareCommands::shareToPlatform(call, "QQ", msg, context->imageData, context->isLocal);
  else if (title == "微博")
    ShareCommands::shareToPlatform(call, "SINA", msg, context->imageData, context->isLocal);
  else if (title == "系统分享") {
    // Holds the context as well as the call, because decoding the picture may finish after the
    // panel has let go of both.
    auto present = [call, context](ui::ImagePtr image) {
      const ShareMsg& msg = context->msg;
      // With no decoded picture, an address that does not begin with "http" is tried as the name
      // of a bundled image, such as the app icon's. A web picture that failed to load is left out
      // instead.
      if (!image && !startsWithHttp(msg.imageurl.value_or("")))
        image = ui::Image::named(AppContext::current().bundle(), msg.imageurl.value_or(""),
                                 ui::Screen::main().scale());
      std::vector<ui::ActivityItem> items;
      if (!context->linkPanel) {
        if (image) items.push_back(ui::ActivityItem::ofImage(image));
      } else {
        if (!msg.title.empty()) items.push_back(ui::ActivityItem::ofText(msg.title));
        if (image) items.push_back(ui::ActivityItem::ofImage(image));
        // A target that does not parse as an address is left out, and the title and picture are
        // still offered.
        if (fnd::Url::parse(msg.targetUrl)) items.push_back(ui::ActivityItem::ofUrl(msg.targetUrl));
      }
      presentSheet(call, std::move(items));
    };
    // Only page bytes wait for a decode; a screenshot or no picture shows at once.
    if (context->screenshot || !context->imageData || context->imageData->empty())
      present(context->screenshot);
    else
      PageImage::decode(context->imageData, present);
  } else if (title == "浏览器打开") {
    auto host = call.lockHost();
    // The setting is read again at the choice, since the entry's presence reflects only its value
    // when the panel was built.
    if (!configOn("JSControlOpenUrl"))
      showAlert("提示", "没有开启浏览器打开地址功能");
    else if (host && host->appWindowHost())
      host->appWindowHost()->openWithUrl(msg.targetUrl);
  } else if (title == "复制链接") {
    // The link goes to the general pasteboard, where it replaces what was there and other apps can
    // read it.
    ui::Pasteboard::general().setString(msg.targetUrl);
    showAlert("复制成功", "");
  }
}

void showPanel(const CommandCall& call, const std::shared_ptr<PanelContext>& context) {
  auto host = call.lockHost();
  ui::Window* window = host ? host->hostWindow() : nullptr;
  // The selection handler owns the context from here on, which keeps the request and picture until
  // the panel is finished with them.
  YPopView::showToView(window, ShareCommands::panelItems(context->linkPanel),
                       [call, context](const YItemPtr& item) { panelChoice(call, context, item); });
}

}  // namespace

// The entries appear in the order they are added. With no app identifiers configured, a picture
// panel has the single entry "系统分享", and a link panel adds "复制链接" and, if the setting is on,
// "浏览器打开".
std::vector<YItemPtr> ShareCommands::panelItems(bool linkPanel) {
  auto& clients = AppContext::current().clients();
  std::vector<YItemPtr> items;
  // WeChat and QQ need both an identifier and the installed app, while Weibo below is offered on
  // its identifier alone.
  if (configured(ReadUrlScheme::getWXID()) && clients.weChat->isWXAppInstalled()) {
    items.push_back(YItem::initWithTitle("朋友圈", "moment"));
    items.push_back(YItem::initWithTitle("微信好友", "weixin"));
  }
  if (configured(ReadUrlScheme::getQQID()) && clients.qq->isQQInstalled()) {
    items.push_back(YItem::initWithTitle("QQ空间", "qqZone"));
    items.push_back(YItem::initWithTitle("QQ好友", "qq"));
  }
  if (configured(ReadUrlScheme::getWBID())) items.push_back(YItem::initWithTitle("微博", "sina"));
  items.push_back(YItem::initWithTitle("系统分享", "systemShare"));
  if (linkPanel) {
    if (configOn("JSControlOpenUrl")) items.push_back(YItem::initWithTitle("浏览器打开", "browser"));
    items.push_back(YItem::initWithTitle("复制链接", "copyLink"));
  }
  return items;
}

void ShareCommands::share(const CommandCall& call) {
  ShareMsg msg;
  msg.title = bodyText(call, "title");
  msg.imageurl = bodyText(call, "imageurl");
  msg.content = bodyText(call, "content");
  msg.targetUrl = bodyText(call, "targetUrl");
  // The name is copied into the request because shareToPlatform takes the callback from there and
  // not from the call.
  msg.callbackMethod = call.callbackMethod();
  jsShareMsg(call, std::move(msg));
}

void ShareCommands::shareFromPage(const std::shared_ptr<BridgeHost>& host, ShareMsg msg) {
  if (!host) return;
  // This switch governs shares started by the app; the page's own share command does not pass
  // through here.
  if (!configOn("is_share")) {
    showAlert("提示", "没有开启分享功能");
    return;
  }
  CommandCall call;
  // The call gets the host and nothing else, so the request has to bring its own callback name.
  call.host = host->weakBridgeHost();
  jsShareMsg(call, std::move(msg));
}

void ShareCommands::jsShareMsg(const CommandCall& call, ShareMsg msg) {
  auto host = call.lockHost();
  if (!host) return;
  auto context = std::make_shared<PanelContext>();
  context->msg = std::move(msg);
  // The page's charset decides how its escaped texts read; the answer
  // changes the request the panel's choice reads.
  std::weak_ptr<PanelContext> weakContext = context;
  // The script's answer may come before or after the panel appears. It holds the context weakly,
  // so an answer that arrives after the panel is gone changes nothing and keeps nothing alive.
  host->myWebView()->evaluateJavaScript("document.charset", [weakContext](const web::ScriptResult& result) {
    auto ctx = weakContext.lock();
    if (!ctx) return;
    // A script error or a result that is not text counts as not UTF-8, and the texts are then read
    // as GB18030.
    bool utf8 = result.ok() && result.value.is_string() && result.value.get<std::string>() == "UTF-8";
    ctx->msg.title = decodedText(ctx->msg.title, utf8);
    ctx->msg.content = decodedText(ctx->msg.content, utf8);
  });
  ShareMsg& request = context->msg;
  // Without a target the page shares its own current address.
  if (request.targetUrl.empty()) request.targetUrl = host->myWebView()->url();
  // With no picture address the app icon stands in. Its bytes come from the bundle, so the panel
  // can be shown at once without a fetch.
  if (request.imageurl.value_or("").empty()) {
    request.imageurl = appIconFileName();
    context->imageData = bundleImageBytes(*request.imageurl);
    context->isLocal = true;
    showPanel(call, context);
    return;
  }
  // The panel is shown even when the fetch brings no bytes, so a broken picture address does not
  // block the share.
  PageImage::fetch(*request.imageurl, [call, context](const std::optional<fnd::Bytes>& bytes) {
    context->imageData = bytes;
    showPanel(call, context);
  });
}

void ShareCommands::shareImage(const CommandCall& call) {
  ShareMsg msg;
  msg.imageurl = bodyText(call, "imageurl");
  msg.callbackMethod = call.callbackMethod();
  jsShareImage(call, msg);
}

void ShareCommands::jsShareImage(const CommandCall& call, const ShareMsg& msg) {
  auto context = std::make_shared<PanelContext>();
  context->msg = msg;
  // Set before the fetch, because showPanel reads it to choose the entries and the system sheet
  // reads it again later.
  context->linkPanel = false;
  PageImage::fetch(msg.imageurl.value_or(""), [call, context](const std::optional<fnd::Bytes>& bytes) {
    context->imageData = bytes;
    showPanel(call, context);
  });
}

// Draws the app's windows into one picture of the main screen's size and scale, and passes it to
// the completion.
void ShareCommands::screenshot(std::function<void(ui::ImagePtr)> completion) {
  const ui::Screen& screen = ui::Screen::main();
  ui::snapshotWindows(ui::Application::shared().windows(), screen.bounds().size, screen.scale(),
                      [completion = std::move(completion)](const ui::ImagePtr& image) {
                        // Kept as the app has always done: every screenshot
                        // share leaves a copy in the album.
                        if (image)
                          ui::PhotoLibrary::shared().saveImage(
                              image, [](const ui::PhotoLibrary::SaveResult& saved) {
                                if (!saved.ok()) fnd::log("screenshot: not saved to the album");
                              });
                        // Called without waiting for the album: a save that fails is only logged,
                        // and the share goes on. A missing picture is passed on as null.
                        completion(image);
                      });
}

namespace {

// The screenshot as PNG (JPEG of quality 1.0 when PNG gives nothing).
std::optional<fnd::Bytes> screenshotBytes(const ui::ImagePtr& image) {
  if (!image) return std::nullopt;
  auto png = image->pngData();
  return fnd::Bytes(png.empty() ? image->jpegData(1.0) : png);
}

}  // namespace

void ShareCommands::shareCutImage(const CommandCall& call) {
  auto context = std::make_shared<PanelContext>();
  context->msg.callbackMethod = call.callbackMethod();
  context->linkPanel = false;
  screenshot([call, context](const ui::ImagePtr& image) {
    // The picture is kept in both forms: the system sheet takes it directly without decoding, and
    // the outside apps are given the encoded bytes.
    context->screenshot = image;
    context->imageData = screenshotBytes(image);
    showPanel(call, context);
  });
}

void ShareCommands::ShareCImgByPlatform(const CommandCall& call) {
  std::string platform = call.text("platform").value_or("");
  // The platform is checked before the screen is captured, so an unknown one leaves no copy in the
  // album.
  if (!isPlatform(platform)) return;
  ShareMsg msg;
  msg.callbackMethod = call.callbackMethod();
  screenshot([call, msg, platform](const ui::ImagePtr& image) {
    shareToPlatform(call, platform, msg, screenshotBytes(image), false);
  });
}

void ShareCommands::systemShare(const CommandCall& call) {
  // Kept as optionals so that absent and empty stay apart: an absent title adds no item, an empty
  // one adds an empty text.
  auto target = call.textForm("targetUrl");
  auto title = call.textForm("title");
  // Shared by both paths below, with or without a picture. The items go in as link, picture and
  // text, whereas the panel's sheet starts with the title.
  auto build = [call, target, title](const ui::ImagePtr& image) {
    std::vector<ui::ActivityItem> items;
    if (target && fnd::Url::parse(*target)) items.push_back(ui::ActivityItem::ofUrl(*target));
    if (image) items.push_back(ui::ActivityItem::ofImage(image));
    if (title) items.push_back(ui::ActivityItem::ofText(*title));
    presentSheet(call, std::move(items));
  };
  if (auto imageurl = call.textForm("imageurl"))
    PageImage::fetch(*imageurl,
                     [build](const std::optional<fnd::Bytes>& bytes) { PageImage::decode(bytes, build); });
  else
    build(nullptr);
}

void ShareCommands::systemShareTxt(const CommandCall& call) {
  std::string content = bodyText(call, "content");
  // Despite being shared as plain text, the content has to begin with "http"; anything else ends
  // here without a reply.
  if (!startsWithHttp(content)) return;
  presentSheet(call, {ui::ActivityItem::ofText(content)});
}

void ShareCommands::systemShareImg(const CommandCall& call) {
  std::string image = bodyText(call, "image");
  // Names of bundled images are not accepted here, unlike in the panel's system share.
  if (!startsWithHttp(image)) return;
  PageImage::fetch(image, [call](const std::optional<fnd::Bytes>& bytes) {
    PageImage::decode(bytes, [call](const ui::ImagePtr& picture) {
      std::vector<ui::ActivityItem> items;
      if (picture) items.push_back(ui::ActivityItem::ofImage(picture));
      presentSheet(call, std::move(items));
    });
  });
}

namespace {

// The addresses of a body's array; anything else in it is left out.
std::vector<std::string> addressesOf(const CommandCall& call, std::string_view key) {
  std::vector<std::string> out;
  // A missing key or a value that is not an array gives an empty list. From ["a", 5, "b"] the
  // result is "a" and "b", in the page's order.
  const fnd::Value* list = fnd::member(call.body, key);
  if (list && list->is_array())
    for (const auto& entry : *list)
      if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

std::shared_ptr<ui::ViewController> hostingController(const CommandCall& call) {
  auto host = call.lockHost();
  ui::ViewController* controller = host ? host->viewController() : nullptr;
  // Returned as an owning pointer, so the controller stays alive while the pictures are being
  // prepared for it.
  return controller ? controller->shared_from_this() : nullptr;
}

}  // namespace

void ShareCommands::ShareMultiImage(const CommandCall& call) {
  // Without a controller nothing is fetched or shared, and the page gets no reply.
  if (auto controller = hostingController(call))
    WXShareImages::shareImagesToWXSceneTimeline(controller, addressesOf(call, "data"),
                                                bodyText(call, "descript"));
}

void ShareCommands::systemShareImgs(const CommandCall& call) {
  if (auto controller = hostingController(call))
    WXShareImages::shareImagesToSystem(controller, addressesOf(call, "images"));
}

bool ShareCommands::isPlatform(const std::string& platform) {
  // The names are matched exactly, so "weixin" is refused. They have to agree with the branches of
  // shareToPlatform: a name added here alone would be accepted and then ignored.
  return platform == "WEIXIN_TIMELINE" || platform == "WEIXIN" || platform == "QZONE" || platform == "QQ" ||
         platform == "SINA";
}

void ShareCommands::shareToPlatform(const CommandCall& call, const std::string& platform, const ShareMsg& msg,
                                    const std::optional<fnd::Bytes>& imageData, bool isLocal) {
  if (platform == "WEIXIN_TIMELINE" || platform == "WEIXIN") {
    auto wx = WXLoginAndShare::loginAndShare();
    // The block is set before the share starts, so that even a quick answer finds this request's
    // callback.
    wx->shareFinishi = shareBlock(call, msg.callbackMethod);
    wx->shareWithTitle(msg.title, msg.content, msg.targetUrl, imageData, isLocal,
                       platform == "WEIXIN" ? 0 : 1, msg.imageurl.value_or(""));
  } else if (platform == "QZONE" || platform == "QQ") {
    auto qq = QQLoginAndShare::loginAndShare();
    qq->shareFinishi = shareBlock(call, msg.callbackMethod);
    // Both QQ targets use the same shared object and block and differ only in the method called.
    if (platform == "QZONE")
      qq->qZoneShareWithUrl(msg.targetUrl, imageData, msg.title, msg.content, isLocal);
    else
      qq->qqShareWithUrl(msg.targetUrl, imageData, msg.title, msg.content, isLocal);
  } else if (platform == "SINA") {
    auto wb = WBLoginAndShare::loginAndShare();
    wb->shareFinishi = shareBlock(call, msg.callbackMethod);
    // The arguments come in another order than for WeChat: the picture follows the title, and the
    // content is last.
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
  // The third argument selects the overload that skips the panel and shares straight to the named
  // platform.
  jsShareMsg(call, std::move(msg), call.text("platform").value_or(""));
}

// Rules 1 and 2: the page's own address as target, and the link's picture
// from its address or, without one, the app icon.
void ShareCommands::jsShareMsg(const CommandCall& call, ShareMsg msg, const std::string& platformType) {
  // Checked before anything else, so an unknown platform costs no fetch and gives no reply.
  if (!isPlatform(platformType)) return;
  auto host = call.lockHost();
  if (!host) return;
  if (msg.targetUrl.empty()) msg.targetUrl = host->myWebView()->url();
  if (msg.imageurl.value_or("").empty()) {
    msg.imageurl = appIconFileName();
    // The flag is true because these bytes come from the app's bundle; the fetched picture below
    // is passed with false.
    shareToPlatform(call, platformType, msg, bundleImageBytes(*msg.imageurl), true);
    return;
  }
  // The request is captured by value, since this method has returned by the time the bytes arrive.
  PageImage::fetch(*msg.imageurl, [call, msg, platformType](const std::optional<fnd::Bytes>& bytes) {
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
  // A failed fetch still leads to the share, with no bytes, so the platform's object decides what
  // becomes of it.
  PageImage::fetch(msg.imageurl.value_or(""), [call, msg, platform](const std::optional<fnd::Bytes>& bytes) {
    shareToPlatform(call, platform, msg, bytes, false);
  });
}

void ShareCommands::ShareVideo(const CommandCall& call) {
  auto hud = showProgress(call);
  PageImage::fetch(bodyText(call, "thumbImgUrl"), [call, hud](const std::optional<fnd::Bytes>& thumb) {
    // Hidden before the platform is looked at, so the indicator goes away even when no share
    // follows.
    hideProgress(hud);
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    // The texts are read from the captured call only now; its copy of the body lasts as long as
    // this callback.
    if (auto scene = weChatScene(call.text("platform").value_or("")))
      wx->shareVideoWithTitle(bodyText(call, "title"), bodyText(call, "description"),
                              bodyText(call, "videoUrl"), *scene, thumb);
  });
}

// The Part fetches the thumbnail a second time for music; one fetch serves.
void ShareCommands::ShareMusic(const CommandCall& call) {
  auto hud = showProgress(call);
  PageImage::fetch(bodyText(call, "thumbImgUrl"), [call, hud](const std::optional<fnd::Bytes>& thumb) {
    // As with a video, the indicator is removed first, whether or not the thumbnail was loaded.
    hideProgress(hud);
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    if (auto scene = weChatScene(call.text("platform").value_or("")))
      wx->shareMusicWithTitle(bodyText(call, "title"), bodyText(call, "description"),
                              bodyText(call, "musicUrl"), bodyText(call, "musicDataUrl"), *scene, thumb);
  });
}

void ShareCommands::shareApplet(const CommandCall& call) {
  // The picture is optional: when the fetch fails, the mini program is shared without bytes. There
  // is no scene to choose, so the platform field is not read.
  PageImage::fetch(bodyText(call, "imageUrl"), [call](const std::optional<fnd::Bytes>& bytes) {
    auto wx = WXLoginAndShare::loginAndShare();
    wx->shareFinishi = shareBlock(call, call.callbackMethod());
    wx->shareMiniProgramWithPageUrl(bodyText(call, "pageUrl"), bodyText(call, "appletId"),
                                    bodyText(call, "path"), bodyText(call, "title"), bodyText(call, "desc"),
                                    bytes);
  });
}

void ShareCommands::OpenMiniProgram(const CommandCall& call) {
  auto wx = WXLoginAndShare::loginAndShare();
  // Opening a mini program has a block of its own, so it does not disturb the answer of a share
  // still under way.
  wx->openMiniProgramFinishi = shareBlock(call, call.callbackMethod());
  int type = static_cast<int>(fnd::integerValue(fnd::member(call.body, "type")));
  wx->openMiniProgramWithName(bodyText(call, "name"), bodyText(call, "path"), type);
}

// No block is set and nothing is replied: a WeChat answer reaches the block
// the last WeChat share command left.
void ShareCommands::unishare(const CommandCall& call) {
  // The order is JSON text in the body. Text that is no object, or a provider other than "weixin",
  // ends the command.
  auto order = PeerReply::object(call.text("order").value_or(""));
  if (!order || fnd::textOrEmpty(fnd::member(*order, "provider")) != "weixin") return;
  auto wx = WXLoginAndShare::loginAndShare();
  const fnd::Value* typeValue = fnd::member(*order, "type");
  // An absent type counts as 0, the form that takes the whole order and needs no scene checked
  // here.
  long long type = typeValue ? fnd::integerValue(typeValue) : 0;
  if (type == 0) {
    wx->shareWithImageAndTitle(*order);
    return;
  }
  // Only types 1 and 2 go on to the scene; a type such as 3 sends nothing.
  if (type != 1 && type != 2) return;
  auto scene = WXLoginAndShare::sceneOf(fnd::textOrEmpty(fnd::member(*order, "scene")));
  // A scene name that is not recognised stops the share, so no default target is chosen for the
  // user.
  if (!scene) return;
  // Type 1 sends the summary as text, and type 2 sends the picture at the order's image address.
  if (type == 1)
    wx->shareWithTitle(fnd::textOrEmpty(fnd::member(*order, "summary")), *scene);
  else
    wx->shareWithImage(fnd::textOrEmpty(fnd::member(*order, "imageUrl")), *scene);
}

}  // namespace qvb
