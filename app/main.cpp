// qvb-app: makes the app context from a customer bundle and a sandbox, runs
// the launch, and runs the main loop until --run-for has passed, the app
// exits or its --events file ends the run. --setting, --events and --fakes
// script the outside world of the run (see the README).
//
//   qvb-app --bundle DIR [--data DIR] [--device NAME] [--run-for SECONDS]
//           [--trace] [--trace-times] [--engine headless|webkit] [--setting NAME=VALUE]...
//           [--events FILE|-] [--fakes FILE]
//
// Exit status: the app's own exit code; 0 when --run-for ran out or an event
// ended the run; 2 for bad arguments, a missing or undecodable bundle, or an
// events or fakes file that cannot be read.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/EventRunner.h"
#include "app/Fakes.h"
#include "app/PeerApps.h"
#include "app/SettingOverrides.h"
#include "core/AppContext.h"
#include "foundation/Files.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "launch/AppDelegate.h"
#include "services/face/FaceLibraryProvider.h"
#include "shell/ReadUrlScheme.h"
#include "ui/Application.h"
#include "ui/DeviceProfile.h"
#include "ui/PhotoLibrary.h"
#include "ui/UIContext.h"
#include "web/HeadlessWebView.h"
#include "web/engine/EngineWebViewFactory.h"

namespace {

constexpr int kUsageError = 2;

struct Options {
  std::filesystem::path bundle;
  std::filesystem::path data;
  std::string device;
  double runFor = -1;
  bool trace = false;
  // Each trace line starts with the seconds since the start.
  bool traceTimes = false;
  std::string engine = "webkit";
  std::vector<std::string> settings;
  std::string events;
  std::string fakes;
};

const char* kUsage =
    "usage: qvb-app --bundle DIR [--data DIR] [--device NAME] [--run-for SECONDS] [--trace] [--trace-times] "
    "[--engine headless|webkit] [--setting NAME=VALUE]... [--events FILE|-] [--fakes FILE]";

int fail(const std::string& message) {
  std::cerr << "qvb-app: " << message << "\n";
  return kUsageError;
}

// nullopt with the error written when the arguments do not parse.
std::optional<Options> parse(int argc, char** argv, int& status) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        status = fail(std::string(name) + " needs a value\n" + kUsage);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--trace") {
      o.trace = true;
    } else if (arg == "--trace-times") {
      o.trace = o.traceTimes = true;
    } else if (arg == "--bundle" || arg == "--data" || arg == "--device" || arg == "--run-for" ||
               arg == "--engine" || arg == "--setting" || arg == "--events" || arg == "--fakes") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      if (arg == "--bundle") o.bundle = *v;
      if (arg == "--data") o.data = *v;
      if (arg == "--device") o.device = *v;
      if (arg == "--engine") o.engine = *v;
      if (arg == "--setting") o.settings.push_back(*v);
      if (arg == "--events") o.events = *v;
      if (arg == "--fakes") o.fakes = *v;
      if (arg == "--run-for") {
        char* end = nullptr;
        o.runFor = std::strtod(v->c_str(), &end);
        if (v->empty() || *end != '\0' || !(o.runFor >= 0)) {
          status = fail("--run-for needs a number of seconds, not \"" + *v + "\"");
          return std::nullopt;
        }
      }
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n";
      status = 0;
      return std::nullopt;
    } else {
      status = fail("unknown argument \"" + std::string(arg) + "\"\n" + kUsage);
      return std::nullopt;
    }
  }
  if (o.bundle.empty()) {
    status = fail(std::string("--bundle is required\n") + kUsage);
    return std::nullopt;
  }
  if (o.engine != "headless" && o.engine != "webkit") {
    status = fail("--engine is headless or webkit, not \"" + o.engine + "\"");
    return std::nullopt;
  }
  if (!o.device.empty() && !qvb::ui::DeviceProfile::named(o.device)) {
    status = fail("unknown device \"" + o.device + "\"");
    return std::nullopt;
  }
  return o;
}

// A bundle is a folder whose Info.plist is a property list with a dictionary
// at its root; anything else cannot be an app.
std::optional<std::string> bundleProblem(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return "bundle " + dir.string() + " is not a folder";
  auto bytes = qvb::fnd::readFile(dir / "Info.plist");
  if (!bytes) return "bundle " + dir.string() + " has no readable Info.plist";
  auto info = qvb::fnd::plistParse(*bytes);
  if (!info || !info->is_object())
    return "bundle " + dir.string() + ": Info.plist is not a property list dictionary";
  return std::nullopt;
}

// The file's text; "-" is standard input, read to its end.
std::optional<std::string> readInput(const std::string& path) {
  if (path != "-") return qvb::fnd::readFile(path);
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) return std::nullopt;
  return text;
}

// A map provider's client that plays the file's fixes; the stand-in stays
// for a provider the file gives none.
void fakeProvider(const qvb::app::Fakes& fakes, qvb::app::Fakes::Provider provider,
                  std::shared_ptr<qvb::sdk::LocationClient>& client, qvb::fnd::RunLoop& loop) {
  std::shared_ptr<qvb::sdk::FakeLocationClient> fake;
  for (const auto& fix : fakes.locationFixes) {
    if (fix.provider != provider) continue;
    if (!fake) fake = std::make_shared<qvb::sdk::FakeLocationClient>(client->name());
    loop.postAfter(fix.at, [fake, fix] { fake->moveTo({fix.location.latitude, fix.location.longitude}); });
  }
  if (fake) client = std::move(fake);
}

// The outside apps the file scripts, each call traced as the stand-ins'
// are, and the photos put in the album. A fault is thrown.
void installPeers(const qvb::app::Fakes& fakes, qvb::fnd::RunLoop& loop, qvb::AppContext& ctx) {
  qvb::sdk::Deliver deliver = [&loop](std::function<void()> task) { loop.post(std::move(task)); };
  qvb::sdk::Record record = [](const qvb::sdk::Call& call) { qvb::sdk::announce(call, "scripted"); };
  auto& clients = ctx.clients();
  // WeChat, Weibo and QQ answer through their return addresses, which reach
  // the app down the open-URL chain on a later turn, as from another app.
  auto& application = ctx.ui().application();
  qvb::app::ComeBack comeBack = [&loop, &application](std::string url) {
    loop.post([&application, url = std::move(url)] { application.deliverHandleOpenURL(url); });
  };
  for (const auto& [name, script] : fakes.peers) {
    if (name == "wechat")
      clients.weChat = qvb::app::returningWeChat(
          std::make_shared<qvb::sdk::ScriptedWeChatClient>(record, deliver, script), deliver, comeBack);
    if (name == "qq")
      clients.qq =
          qvb::app::returningQQ(std::make_shared<qvb::sdk::ScriptedQQClient>(record, deliver, script),
                                deliver, comeBack, [] { return qvb::ReadUrlScheme::getQQID().value_or(""); });
    if (name == "weibo")
      clients.weibo = qvb::app::returningWeibo(
          std::make_shared<qvb::sdk::ScriptedWeiboClient>(record, deliver, script), deliver, comeBack);
    if (name == "apple")
      clients.appleSignIn = std::make_shared<qvb::sdk::ScriptedAppleSignInClient>(record, deliver, script);
    if (name == "onekey")
      clients.oneKeyLogin = std::make_shared<qvb::sdk::ScriptedOneKeyLoginClient>(record, deliver, script);
    if (name == "store")
      clients.store = std::make_shared<qvb::sdk::ScriptedStoreClient>(record, deliver, script);
    if (name == "payment-apps")
      clients.paymentApps = std::make_shared<qvb::sdk::ScriptedPaymentAppsClient>(record, deliver, script);
  }
  for (const auto& photo : fakes.photos) {
    auto bytes = qvb::fnd::readFile(photo);
    if (!bytes) throw std::runtime_error("--fakes: cannot read the photo " + photo.string());
    auto* library = ctx.ui().photoLibrary();
    if (!library) continue;
    auto saved = library->saveImageDataNow(*bytes);
    if (!saved.ok()) throw std::runtime_error("--fakes: the photo " + photo.string() + ": " + saved.error);
  }
}

// The fakes' timeline: fixes, network changes and screenshots on the loop's
// clock. The context outlives the loop's run.
void scheduleFakes(const qvb::app::Fakes& fakes, qvb::fnd::RunLoop& loop, qvb::AppContext& ctx) {
  using Provider = qvb::app::Fakes::Provider;
  if (auto location = std::dynamic_pointer_cast<qvb::dev::FakeLocationManager>(ctx.devices().locationManager))
    for (const auto& fix : fakes.locationFixes)
      if (fix.provider == Provider::System)
        loop.postAfter(fix.at, [location, fix] { location->moveTo(fix.location); });
  fakeProvider(fakes, Provider::First, ctx.clients().firstLocation, loop);
  fakeProvider(fakes, Provider::Second, ctx.clients().secondLocation, loop);
  for (double at : fakes.screenshots)
    loop.postAfter(at, [&ctx] { ctx.ui().application().userDidTakeScreenshot(); });
  for (const auto& change : fakes.networkChanges)
    loop.postAfter(change.at, [&ctx, change] { qvb::app::applyNetworkChange(ctx, change); });
}

}  // namespace

// The application's main: launches with the delegate and runs the loop.
int main(int argc, char** argv) {
  // libcurl loads beside the start-up; the first request waits only for
  // what is left of it.
  qvb::fnd::HttpClient::preload();
  int status = kUsageError;
  auto options = parse(argc, argv, status);
  if (!options) return status;
  if (auto problem = bundleProblem(options->bundle)) return fail(*problem);

  // Everything from outside is read before the run starts, so a fault costs
  // no launch.
  qvb::Settings settings;
  for (const auto& assignment : options->settings)
    if (auto fault = qvb::app::applySetting(assignment, settings)) return fail(*fault);
  std::optional<qvb::app::Fakes> fakes;
  if (!options->fakes.empty()) {
    auto text = qvb::fnd::readFile(options->fakes);
    if (!text) return fail("--fakes: cannot read " + options->fakes);
    fakes = qvb::app::readFakes(*text);
    if (!fakes->fault.empty()) return fail("--fakes " + options->fakes + ": " + fakes->fault);
  }
  std::optional<std::vector<std::string>> events;
  if (!options->events.empty()) {
    auto text = readInput(options->events);
    if (!text) return fail("--events: cannot read " + options->events);
    events = qvb::app::EventRunner::linesOf(*text);
  }

  // The runner sees every trace line, from whichever thread writes it.
  std::unique_ptr<qvb::app::EventRunner> runner;
  std::atomic<qvb::app::EventRunner*> observer{nullptr};
  const auto started = std::chrono::steady_clock::now();
  qvb::fnd::setTraceSink(
      [&observer, trace = options->trace, times = options->traceTimes, started](std::string_view event) {
        if (trace) {
          // One write a line, so lines from other threads do not interleave.
          std::string line;
          if (times) {
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started;
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%.3f ", since.count());
            line = prefix;
          }
          line.append(event).push_back('\n');
          std::fwrite(line.data(), 1, line.size(), stdout);
          std::fflush(stdout);
        }
        if (auto* r = observer.load()) r->observe(event);
      });
  std::shared_ptr<qvb::fnd::RunLoop> loop = qvb::fnd::makeMainRunLoop();
  std::unique_ptr<qvb::AppContext> ctx;
  try {
    qvb::AppContext::Options contextOptions;
    contextOptions.bundleDir = std::filesystem::absolute(options->bundle);
    contextOptions.dataDir = options->data;
    contextOptions.deviceProfile = options->device;
    contextOptions.settings = settings;
    contextOptions.runLoop = loop;
    ctx = std::make_unique<qvb::AppContext>(std::move(contextOptions));
    if (fakes) {
      // The machine's own motion sensors stay unless the file plays some.
      auto machineMotion = ctx->devices().motionManager;
      ctx->devices() = fakes->devices;
      if (std::dynamic_pointer_cast<qvb::dev::NoMotion>(ctx->devices().motionManager))
        ctx->devices().motionManager = machineMotion;
      if (fakes->notificationTypes)
        ctx->ui().application().setCurrentUserNotificationTypes(*fakes->notificationTypes);
      scheduleFakes(*fakes, *loop, *ctx);
      for (const auto& app : fakes->installedApps)
        ctx->ui().application().setSchemeInstalled(app.scheme, true, app.refuses);
    }
    if (fakes && fakes->push) {
      qvb::sdk::Deliver deliver = [loop](std::function<void()> task) { loop->post(std::move(task)); };
      ctx->clients().push = std::make_shared<qvb::sdk::ScriptedPushClient>(*fakes->push, deliver);
    }
    if (fakes && fakes->ads) {
      qvb::sdk::Deliver deliver = [loop](std::function<void()> task) { loop->post(std::move(task)); };
      ctx->clients().slotAds = std::make_shared<qvb::sdk::ScriptedAdNetworkClient>(
          qvb::sdk::Clients::kSlotAdsNetwork, *fakes->ads, deliver);
      ctx->clients().placementAds = std::make_shared<qvb::sdk::ScriptedAdNetworkClient>(
          qvb::sdk::Clients::kPlacementAdsNetwork, *fakes->ads, deliver);
    }
    if (fakes && fakes->chat) {
      qvb::sdk::Deliver deliver = [loop](std::function<void()> task) { loop->post(std::move(task)); };
      ctx->clients().chat = std::make_shared<qvb::sdk::ScriptedChatClient>(*fakes->chat, deliver);
    }
    if (fakes) installPeers(*fakes, *loop, *ctx);
    if (fakes && fakes->face) {
      auto& faces = ctx->shared<qvb::FaceLibraryProvider>();
      faces.install(std::make_shared<qvb::sdk::ScriptedFaceLibrary>(faces.clock(), *fakes->face));
    }
  } catch (const std::exception& e) {
    qvb::fnd::setTraceSink({});
    return fail(e.what());
  }
  // Pages load in the real engine unless told otherwise; the engine needs a
  // display, which is a start-up error, not a silent fall-back. Its website
  // data lives in the sandbox, where the app clears it.
  std::shared_ptr<qvb::web::WebViewFactory> webViews;
  if (options->engine == "webkit") {
    std::string error;
    auto engineOptions = qvb::web::engine::EngineWebViewFactory::Options::forApp(
        ctx->sandbox().library(), ctx->bundle().bundleIdentifier());
    webViews = qvb::web::engine::EngineWebViewFactory::create(*loop, engineOptions, &error);
    if (!webViews) {
      qvb::fnd::setTraceSink({});
      return fail("the web engine cannot start: " + error + " (try xvfb-run, or --engine headless)");
    }
  } else {
    webViews = std::make_shared<qvb::web::HeadlessWebViewFactory>(*loop);
  }
  ctx->setWebViewFactory(webViews);
  int code = 0;
  {
    qvb::AppContext::Scope scope(*ctx);
    // The launch runs inside the loop, as the platform would call it; the
    // events start after it.
    loop->post([&ctx] {
      qvb::ui::Application& app = ctx->ui().application();
      app.setDelegate(qvb::AppDelegate::shared().shared_from_this());
      app.launch(qvb::fnd::Value::object());
    });
    if (events) {
      runner = std::make_unique<qvb::app::EventRunner>(*loop, ctx->ui(), std::move(*events));
      // A finger on a page is the engine's pointer: a user's gesture there.
      runner->setPageTap([](qvb::web::WebView& view, qvb::ui::Point point, int taps) {
        qvb::web::engine::deliverClick(view, point.x, point.y, taps);
      });
      observer = runner.get();
      runner->start();
    }
    loop->run(options->runFor);
    if (runner && !runner->finished()) {
      std::string held = runner->holdingOn();
      std::cerr << "qvb-app: the run ended before the events did"
                << (held.empty() ? std::string() : ", holding on \"" + held + "\"") << " ("
                << runner->linesLeft() << " later lines not run)\n";
    }
    code = ctx->ui().application().exitCode().value_or(0);
    ctx.reset();
  }
  qvb::fnd::setTraceSink({});
  observer = nullptr;
  runner.reset();
  return code;
}
