// The launch: the order in which the app registers its outside clients,
// builds its window around the root container and starts its small
// background tasks.

#include <cstdio>
#include <ctime>

#include "bridge/JSSDKManager.h"
#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UrlCache.h"
#include "launch/AppDelegate.h"
#include "launch/AppDelegateNativePages.h"
#include "pages/LeftViewController.h"
#include "services/device/KeyChainStore.h"
#include "services/face/NetAccessModel.h"
#include "shell/DataRequest.h"
#include "shell/DocumentStore.h"
#include "shell/GXViewController.h"
#include "shell/OrientationPolicy.h"
#include "shell/ReadUrlScheme.h"
#include "shell/SliderViewController.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/TraceText.h"
#include "ui/Window.h"
#include "web/BaseOnRedirectRequestURLProtocol.h"
#include "web/GetCSSManager.h"
#include "web/ViewController.h"
#include "web/WebViewFactory.h"

namespace qvb {

namespace {

constexpr const char* kFilterListPath = "/index.php?g=port&m=unionadvblock&a=fileget";
constexpr const char* kFilterListFile = "/easylistchina+easylist.txt";
constexpr const char* kLogoPath = "/static/index/plus/plus_logo.png";

// Said once at launch, so the trace tells why every switch reads off.
void traceConfigState(AppContext& ctx) {
  if (GetPlist::getDicWithPlist()) return;
  if (!ctx.bundle().pathForResource("Setting", "txt"))
    fnd::trace("config missing: every switch off");
  else
    fnd::trace("config undecodable: every switch off");
}

// Without a portrait entry the app runs in landscape. A bundle that lists no
// orientations at all gets the platform's default, portrait.
bool allowsPortrait(const fnd::Value& info) {
  const fnd::Value* list = fnd::member(info, "UISupportedInterfaceOrientations");
  if (!list || !list->is_array()) return true;
  for (const auto& entry : *list)
    if (entry.is_string() && entry.get_ref<const std::string&>() == "UIInterfaceOrientationPortrait")
      return true;
  return false;
}

// A filter list is a few megabytes of text; a larger body is no list.
constexpr std::size_t kFilterListMaxBytes = 32u << 20;

// Fetches the filter list at `url`, holding no thread; when it arrives as
// UTF-8 text it is written to Documents (off the main thread) and only then
// is `version` remembered. Anything else keeps the older list and version.
void fetchFilterList(AppContext& ctx, const std::string& url, const std::optional<std::string>& version) {
  // The address comes from a server reply; the client reads only http(s),
  // so a reply cannot make the app copy a local file.
  fnd::HttpRequest request;
  request.url = url;
  request.maxBodyBytes = kFilterListMaxBytes;
  ctx.httpClient().send(std::move(request), [&ctx, version](auto, const fnd::HttpResult& result) {
    if (!result.response || result.response->status < 200 || result.response->status > 299) return;
    ctx.globalQueue().async([&ctx, text = result.response->body, version] {
      if (text.empty() || !fnd::isValidUtf8(text)) return;
      if (!DocumentStore::writeString(text, kFilterListFile)) return;
      ctx.runLoop().post([&ctx, version] {
        ctx.userDefaults().setObject("vnoNum", version ? fnd::Value(*version) : fnd::Value());
      });
    });
  });
}

// The outside portal's logo answers from the bundle's "home" image, so a
// page that shows it needs no request. Without the image nothing is kept.
void storeLogoResponse(AppContext& ctx) {
  ui::ImagePtr home = ui::Image::named(ctx.bundle(), "home", ctx.ui().screen().scale());
  std::vector<std::uint8_t> png = home ? home->pngData() : std::vector<std::uint8_t>();
  if (png.empty()) {
    fnd::log("launch: no \"home\" image; the logo address is left to the network");
    return;
  }
  fnd::CachedUrlResponse response;
  response.mimeType = "image/png";
  response.expectedContentLength = static_cast<long long>(png.size());
  response.data.assign(png.begin(), png.end());
  ctx.webViewFactory().urlCache().storeCachedResponse(ctx.settings().logoHost + kLogoPath,
                                                      std::move(response));
}

}  // namespace

bool AppDelegate::didFinishLaunchingWithOptions(const fnd::Value& launchOptions) {
  AppContext& ctx = ctx_;
  ui::Application& app = ctx.ui().application();
  sdk::Clients& clients = ctx.clients();
  // Without the bridge functions no page could reach the app: an app built
  // without them must not start as if it worked.
  for (const char* name : JSSDKManager::kBridgeFunctions) {
    if (JSSDKManager::bridgeFunction(name)) continue;
    std::string why = std::string("start-up error: the bridge function ") + name +
                      " is missing from the shared resources (" + name + ".js)";
    fnd::log(why);
    fnd::trace(why);
    app.exit(kStartupErrorExitCode);
    return true;
  }
  // Every controller without a policy of its own follows the Info.plist,
  // from the first controller on.
  installOrientationPolicy();
  traceConfigState(ctx);
  // Outside clients need a configuration; without one the app is a bare
  // web page.
  const bool configured = GetPlist::getDicWithPlist() != nullptr;

  web::WebViewFactory& webViews = ctx.webViewFactory();
  if (configOn("isReadResource")) BaseOnRedirectRequestURLProtocol::registerClass(webViews);
  webViews.registerSchemeForCustomProtocol("myapp");
  KeyChainStore::saveFirstLoad();
  storeLogoResponse(ctx);
  if (configured) initCustomerService();
  // Brightness and audio state.
  deviceBrightness_ = ctx.ui().screen().brightness();
  appBrightness = deviceBrightness_;
  preserveAppB = false;
  AudioPlayBG = configOn("isAudioSwitch");
  if (!allowsPortrait(ctx.bundle().infoDictionary())) {
    app.setStatusBarHidden(true, false);
    app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft, false);
  }
  // Badge.
  app.setApplicationIconBadgeNumber(0);
  if (configured) clients.push->resetBadge();
  // Status bar style.
  if (fnd::textValue(config("controlStatusBarStyle")) == "0")
    app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  else if (ctx.ui().screen().profile().systemMajorVersion() >= 13)
    app.setStatusBarStyle(ui::StatusBarStyle::DarkContent);
  else
    app.setStatusBarStyle(ui::StatusBarStyle::Default);
  // The version check of this launch sets it again.
  ctx.userDefaults().setObject("checkVersion", false);
  readPrimitive();
  // Scale factors exist before any page is built.
  initAutoScaleSize();
  installNativePageHost(ctx, autoSizeScaleW, autoSizeScaleH);
  setLeftView();
  if (configured) {
    // Advertising networks, push, speech.
    if (configOn("isOpenCsjAd")) clients.slotAds->registerAppId(configText("csjad_app_id"), [](bool) {});
    if (configOn("isOpenTxAd"))
      clients.placementAds->registerAppId(configText("tx_ylh_app_id"), [](bool success) {
        if (success) fnd::log("注册成功");
      });
    if (configInt("is_push_message") != 0) setJSPUSH(launchOptions);
    if (configOn("isTTSvoice"))
      ttsClient = clients.textToSpeech->create(configInt("tx_tts_app_id"), configText("tx_tts_secret_id"),
                                               configText("tx_tts_secret_key"));
    UMShareSet();
  }
  getADHost();
  if (configured) {
    // Usage statistics.
    clients.usageStats->start(configText("UM_APPKEY_ios"), "");
    clients.visitStats->start(configText("BAIDU_STAT_KEY_ios"));
  }
  if (configOn("isTodayOpenNumber")) getAppOpenNum();
  if (configOn("isFaceLiveness"))
    NetAccessModel::sharedInstance().getAccessTokenWithAK(configText("baidu_face_api_key"),
                                                          configText("baidu_face_secret_key"));
  return true;
}

void AppDelegate::initCustomerService() {
  if (!configOn("isOpenMeiQiaSdk")) return;
  ctx_.clients().chat->setup(configText("meiqia_app_key"), [](const std::optional<std::string>& error) {
    if (error)
      fnd::log("error:" + *error);
    else
      fnd::log("customer-service chat ready");
  });
}

void AppDelegate::initAutoScaleSize() {
  ui::Rect bounds = ui::Screen::main().bounds();
  double h = bounds.height();
  if (h == 480 || h == 568 || h == 667 || h == 736) {
    autoSizeScaleW = bounds.width() / 375;
    autoSizeScaleH = h / 667;
  } else {
    autoSizeScaleW = 1;
    autoSizeScaleH = 1;
  }
}

void AppDelegate::setLeftView() {
  ui::Screen& screen = ctx_.ui().screen();
  window = std::make_shared<ui::Window>(screen.bounds());
  window->setBackgroundColor(ui::Color::white());
  SliderViewController& slider = SliderViewController::sharedSliderController();
  auto left = std::make_shared<LeftViewController>();
  slider.LeftVC = left;
  slider.canShowLeft = configInt("is_left_menu") != 0;
  // The root container presents secondary pages with or without a tab bar.
  GXViewController::setWebPageMaker(tabPageMaker());
  if (configOn("is_bottom_menu")) {
    slider.MainVC = std::make_shared<GXViewController>();
  } else {
    if (!ui::Storyboard::hasScene(ViewController::kStoryboard, ViewController::kSceneId))
      ViewController::registerScene();
    auto page = std::dynamic_pointer_cast<ViewController>(
        ui::Storyboard::instantiate(ViewController::kStoryboard, ViewController::kSceneId));
    if (!page) page = std::make_shared<ViewController>();
    page->setTitleColor(configColor("NavBarTitleColor", 1));
    auto type = fnd::textValue(config("navBackgroundType"));
    double alpha = configFloat("NavBarAlpha");
    if (type == "1") {
      ui::ImagePtr image =
          ui::Image::named(ctx_.bundle(), configText("navBackgroundImageiOS"), screen.scale());
      page->navView()->layer().contents = page->imageByApplyingAlpha(alpha, image);
    } else if (type == "0") {
      page->setNavBgColor(configColor("NavBarBgColor", alpha));
    }
    page->setBeginUrl(configText("MainUrl"));
    slider.MainVC = page;
  }
  // Drawer geometry and the hook that moves the menu.
  slider.applyDrawerGeometry(configInt("Slidertype"), screen.bounds().size);
  slider.changeLeftView = slider.makeChangeLeftView(left);
  slider.fetchInjected = [] {
    GetCSSManager::shareManager().getCSS();
    GetCSSManager::shareManager().getJS();
  };
  // Loading the container runs its whole set-up before the launch goes on.
  window->setRootViewController(slider.ptr());
  window->makeKeyAndVisible();
  std::string event = "launch main=" + slider.MainVC->className();
  if (auto page = std::dynamic_pointer_cast<ViewController>(slider.MainVC))
    event += " url=" + ui::traceQuote(page->beginUrl());
  fnd::trace(event + " drawer=" + (slider.canShowLeft ? "1" : "0"));
}

void AppDelegate::setJSPUSH(const fnd::Value& launchOptions) {
  sdk::PushClient& push = *ctx_.clients().push;
  // Systems before 10 have an older call for the same types; the client
  // takes both alike.
  push.registerForNotifications(sdk::PushClient::kAlert | sdk::PushClient::kBadge | sdk::PushClient::kSound,
                                weak_from_this());
  push.setup(configText("JpushAppkey"), "channel", configInt("isProduction") != 0, launchOptions);
}

void AppDelegate::UMShareSet() {
  // The ids are read here on the main thread, where the configuration is the
  // context's; only registering runs on the global queue, which the context
  // ends before its clients.
  std::string weiboId = ReadUrlScheme::getWBID().value_or("");
  std::string weChatId = ReadUrlScheme::getWXID().value_or("");
  std::string universalLink = configText("isuniversalLink");
  sdk::Clients& clients = ctx_.clients();
  ctx_.globalQueue().async([&clients, weiboId, weChatId, universalLink] {
    clients.weibo->enableDebugMode(true);
    clients.weibo->registerApp(weiboId);
    clients.weChat->registerApp(weChatId, universalLink);
  });
}

void AppDelegate::getADHost() {
  AppContext& ctx = ctx_;
  DataRequest().PostForUrl(
      ctx.settings().builderHost + kFilterListPath, fnd::Value(),
      [&ctx](const DataRequest::Handle&, const fnd::Value& reply) {
        if (fnd::integerValue(fnd::member(reply, "code")) != 200) return;
        const fnd::Value* data = fnd::member(reply, "data");
        if (!data || !data->is_object()) return;
        std::optional<std::string> version = fnd::textValue(fnd::member(*data, "vno"));
        std::optional<fnd::Value> stored = ctx.userDefaults().objectForKey("vnoNum");
        if (stored && fnd::textValue(&*stored) == version) return;
        fetchFilterList(ctx, fnd::textOrEmpty(fnd::member(*data, "url")), version);
      },
      [](const DataRequest::Handle&, const fnd::HttpError&) {});
}

std::string AppDelegate::launchDate(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when + std::chrono::hours(8));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

void AppDelegate::getAppOpenNum() {
  fnd::UserDefaults& defaults = ctx_.userDefaults();
  long long limit = configInt("todayOpenNumber");
  long long count = defaults.integerForKey("appOpenNumber");
  std::string today = launchDate(clock());
  if (count == limit && limit != 0) {
    defaults.removeObjectForKey("appOpenNumber");
    defaults.setObject("dateRecord", today);
    defaults.setObject("appOpenNumber", 1);
  } else if (limit != 0 && count >= limit) {
    // The configuration lowered the limit below the count: leave it.
  } else if (auto recorded = defaults.objectForKey("dateRecord");
             recorded && fnd::textValue(&*recorded) == today) {
    defaults.setObject("appOpenNumber", count + 1);
  } else {
    defaults.setObject("appOpenNumber", 1);
    defaults.setObject("dateRecord", today);
  }
}

}  // namespace qvb
