// qvb-app in the real engine with a device script in --fakes: the page gets
// a position, a "phoneInfo" it parses, a map reply, contacts (one named with
// quotes, a backslash and U+2028, compared in the page) and samples that stop
// when it says so; without the script the location alert and no position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "foundation/Files.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

// Each check ends in a call whose callback name carries the verdict, so the
// trace shows what the page saw.
constexpr const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var hostile = 'T"o\'m\\ \u2028x';
var samples = 0;
function call(body) { QVBJSBridge(body); }
function verdict(name) { call({methodName: 'getVersion', callbackMethod: name}); }
function located(v) { var p = JSON.parse(v); verdict('position_' + (p.Latitude === '39.915000' && p.Longitude === '116.404000')); }
function phone(v) { var f = JSON.parse(v); verdict('phone_' + (typeof f.deviceType === 'string')); }
function map(v) { var r = JSON.parse(v); verdict('map_' + r.code + '_' + (r.mapType === 'GDMap')); }
function contacts(v) { var all = JSON.parse(v); verdict('contacts_' + (all.length === 2 && all[0].firstName === hostile)); }
function sample(v) {
  var s = JSON.parse(v);
  if (++samples === 3) { call({methodName: 'StopAccelerate'}); verdict('samples_' + (s.z === '-1.000000')); }
  if (samples > 3) verdict('sample_after_stop');
}
window.addEventListener('load', function () {
  call({methodName: 'getLocation', callbackMethod: 'located'});
  call({methodName: 'phoneInfo', callbackMethod: 'phone'});
  call({methodName: 'checkMap', mapType: 'GDMap', callbackMethod: 'map'});
  call({methodName: 'getAllContact', callbackMethod: 'contacts'});
  call({methodName: 'StartAccelerate', callbackMethod: 'sample'});
});
</script></body></html>)";

// The first map provider's position, the owner's biometric answer and the
// user's screenshots, each scripted in the file.
constexpr const char* kProviderPage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
function call(body) { QVBJSBridge(body); }
function verdict(name) { call({methodName: 'getVersion', callbackMethod: name}); }
function located(v) { var p = JSON.parse(v); verdict('position_' + p.Latitude + '_' + p.Longitude); }
function finger(v) { verdict('finger_' + v); }
function shot() { verdict('shot_'); }
window.addEventListener('load', function () {
  call({methodName: 'MonitorScreenshot', open: true, callbackMethod: 'shot'});
  call({methodName: 'getLocation', callbackMethod: 'located'});
  call({methodName: 'fingerprint', callbackMethod: 'finger'});
});
</script></body></html>)";

// A fix reaches only a page that listens when it comes, and a loaded machine
// may take seconds to load the page: the device reports all along.
fnd::Value everyTwoSeconds(double latitude, double longitude, const char* provider) {
  fnd::Value fixes = fnd::Value::array();
  for (int at = 0; at < 60; at += 2)
    fixes.push_back({{"at", at}, {"latitude", latitude}, {"longitude", longitude}, {"provider", provider}});
  return fixes;
}

class QvbAppDeviceEngine : public ::testing::Test {
 protected:
  AppRun run(const fnd::Value& fakes, const std::string& events, const char* page = kPage,
             const fnd::Value& config = fnd::Value::object()) {
    if (!web::engine::EngineWebViewFactory::displayAvailable()) return {};
    site.server().set_keep_alive_max_count(1);
    site.server().set_read_timeout(1, 0);
    EXPECT_TRUE(fnd::writeFileAtomic(dir / "site" / "device.html", page));
    site.server().set_mount_point("/", (dir / "site").string());
    site.start();
    fnd::Value changes = config;
    changes["MainUrl"] = site.url("/device.html");
    copyDemoBundle(dir / "bundle", changes);
    EXPECT_TRUE(fnd::writeFileAtomic(dir / "fakes.json", fakes.dump()));
    std::vector<std::string> args = engineAppArgs(dir.path());
    return runQvbApp(args, dir.path(), events);
  }
  static long evaluated(const AppRun& r, const std::string& script) {
    return r.first([&](const std::string& l) {
      return l.find("web evaluate") == 0 && l.find(script) != std::string::npos;
    });
  }

  TempDir dir;
  LocalHttpServer site;
};

TEST_F(QvbAppDeviceEngine, ThePageGetsPositionFactsMapContactsAndSamplesThatStop) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  fnd::Value fakes{
      {"apps", {{"installed", {"iosamap"}}}},
      {"location",
       {{"services", true},
        {"authorization", "when-in-use"},
        {"fixes", everyTwoSeconds(39.915, 116.404, "system")}}},
      {"contacts",
       {{"authorization", "authorized"},
        {"list", fnd::Value::array({{{"firstName", "T\"o'm\\ \u2028x"}}, {{"firstName", "Ann"}}})}}},
      {"motion", {{"accelerometer", fnd::Value::array({fnd::Value::array({0, 0, -1})})}}}};
  AppRun r = run(fakes,
                 "wait-for web evaluate samples_\n"
                 "wait-for web evaluate position_\n"
                 "wait-for web evaluate contacts_\n"
                 "wait-for web evaluate map_\n"
                 "wait-for web evaluate phone_\n"
                 "wait 1\n"
                 "end\n");
  EXPECT_EQ(r.status, 0) << r.both();
  EXPECT_GE(r.first("event end"), 0) << r.both();
  for (const char* verdict :
       {"position_true(", "phone_true(", "map_1_true(", "contacts_true(", "samples_true("})
    EXPECT_GE(evaluated(r, verdict), 0) << verdict << "\n" << r.both();
  // Samples already on their way when the page stopped still arrive; then
  // they stop (ten a second would give more than ten in the last second).
  long late = 0;
  for (const auto& line : r.lines()) late += line.rfind("web evaluate sample_after_stop(", 0) == 0;
  EXPECT_LT(late, 10) << r.both();
}

TEST_F(QvbAppDeviceEngine, AProvidersPositionTheOwnersAnswerAndScreenshotsReachThePage) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  fnd::Value fakes{{"location", {{"fixes", everyTwoSeconds(22.5, 114.05, "first")}, {"prompt", "always"}}},
                   {"biometrics", {{"type", "touch-id"}, {"result", "success"}}}};
  // The screenshot comes once the page listens, however slow the start.
  AppRun r =
      run(fakes,
          "wait-for web evaluate position_\n"
          "wait-for web evaluate finger_\n"
          "screenshot\n"
          "wait-for web evaluate shot_\n"
          "end\n",
          kProviderPage,
          fnd::Value{{"loactionService_ios", "1"}, {"is_fingerprint", true}, {"isJsScreenshot", true}});
  EXPECT_EQ(r.status, 0) << r.both();
  EXPECT_GE(r.first("event end"), 0) << r.both();
  for (const char* verdict : {"position_22.500000_114.050000(", "finger_1(", "shot_("})
    EXPECT_GE(evaluated(r, verdict), 0) << verdict << "\n" << r.both();
  // The provider's client started without the permission: the app asked.
  const long started =
      r.first([](const std::string& l) { return l.rfind("sdk location.first start ", 0) == 0; });
  const long needs = r.first("sdk location.first needsAuthorization");
  EXPECT_GT(needs, started) << r.both();
  EXPECT_GE(started, 0) << r.both();
  EXPECT_GT(r.first("location authorization request always"), needs) << r.both();
}

TEST_F(QvbAppDeviceEngine, WithoutLocationServicesThePageGetsTheAlertAndNoPosition) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  AppRun r = run(fnd::Value{{"contacts", {{"authorization", "authorized"}}}},
                 "wait-for web evaluate contacts_\nwait 2\nend\n");
  EXPECT_EQ(r.status, 0) << r.both();
  EXPECT_GE(r.first([](const std::string& l) {
    return l.rfind("alert \"定位服务未开启\" \"请在手机设置中开启定位服务\"", 0) == 0;
  }),
            0)
      << r.both();
  EXPECT_LT(evaluated(r, "position_"), 0) << r.both();
}

}  // namespace
}  // namespace qvb::test
