// Location and map commands through the dispatcher, with the platform's
// and the providers' fakes.

#include <gtest/gtest.h>

#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "device/LocationManager.h"
#include "sdk/Clients.h"
#include "sdk/LocationClient.h"
#include "services/location/MapTool.h"
#include "support/BundleFiles.h"
#include "ui/Application.h"

namespace qvb::test {
namespace {

// Drives location and map commands through the bridge and compares the replies as exact text. For
// locations, config names the provider, Device puts fakes for the platform and both clients in
// place, getLocation posts the command, and moveTo plays a fix through the fake of that provider.
// Device has to be built before the command is posted, so that the command meets the fakes. The
// map tests need no Device: they check the built addresses, the replies and the addresses the
// application was asked to open.
constexpr const char* kBeijing = "{\"Latitude\":\"39.915000\",\"Longitude\":\"116.404000\"}";

// The provider "2" is the platform's manager, "1" the first client and "0" the second. The
// startlocation texts come back in the alert for a denied permission.
fnd::Value config(const char* provider) {
  return fnd::Value{{"JSControlGetLocation", "1"},          {"jsCallNativeNav", "1"},
                    {"loactionService_ios", provider},      {"startlocationtext", "定位被拒绝"},
                    {"startlocationmessage", "请允许定位"}, {"startlocationnoo", "不了"},
                    {"startlocationyeah", "去设置"}};
}

// Reading takes the new scripts away, so a second call sees only what came after the first.
std::vector<std::string> replies(BridgeFixture& f) { return repliesTo(f.newScripts(), "cb"); }

void getLocation(BridgeFixture& f, fnd::Value extra = fnd::Value::object()) {
  // The entries of extra are copied over the defaults, so a test can also replace the method name
  // or the callback.
  fnd::Value body{{"methodName", "getLocation"}, {"callbackMethod", "cb"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
  f.post("local_tarvex_obj", body);
}

// Plays the configured provider's device: a platform manager that is on and
// allowed, or the provider's client.
struct Device {
  std::shared_ptr<dev::FakeLocationManager> manager = std::make_shared<dev::FakeLocationManager>();
  std::shared_ptr<sdk::FakeLocationClient> first =
      std::make_shared<sdk::FakeLocationClient>("location.first");
  std::shared_ptr<sdk::FakeLocationClient> second =
      std::make_shared<sdk::FakeLocationClient>("location.second");
  std::string provider;

  // Puts all three fakes in place whichever provider is named, so a test can also see that the
  // others stay still. The manager starts switched on and allowed, and a test about refusals
  // changes that before it posts its command.
  Device(BridgeFixture& f, std::string which) : provider(std::move(which)) {
    manager->setLocationServicesEnabled(true);
    manager->setAuthorizationStatus(dev::LocationAuthorization::AuthorizedWhenInUse);
    f.tc.ctx().devices().locationManager = manager;
    f.tc.ctx().clients().firstLocation = first;
    f.tc.ctx().clients().secondLocation = second;
  }
  // Moves only the fake of the chosen provider, then runs the loop so that a reply has reached the
  // page on return.
  void moveTo(BridgeFixture& f, double lat, double lon) {
    if (provider == "2") manager->moveTo({lat, lon});
    if (provider == "1") first->moveTo({lat, lon});
    if (provider == "0") second->moveTo({lat, lon});
    f.tc.loop().runUntilIdle();
  }
};

TEST(LocationMapCommandsTest, EachProviderRepliesOneFixWithoutKeep) {
  for (const char* provider : {"2", "1", "0"}) {
    SCOPED_TRACE(provider);
    BridgeFixture f(config(provider));
    Device d(f, provider);
    getLocation(f, {{"keep", true}});  // no "distance": a single fix
    // Time for the updates to start, as the platform's manager may begin a little after the
    // command.
    f.tc.loop().advance(0.1);
    // The coordinates are replied as text with six decimals: 39.915 becomes "39.915000". The
    // second move must add nothing, although keep was sent.
    d.moveTo(f, 39.915, 116.404);
    d.moveTo(f, 40, 117);
    EXPECT_EQ(replies(f), std::vector<std::string>{kBeijing});
    EXPECT_TRUE(f.nothingShown());
  }
}

TEST(LocationMapCommandsTest, KeepWithADistanceRepliesEveryMoveOfThatDistance) {
  for (const char* provider : {"2", "1", "0"}) {
    SCOPED_TRACE(provider);
    BridgeFixture f(config(provider));
    Device d(f, provider);
    // Both values are sent as text here, while other tests send true and 0, so either form has to
    // be read.
    getLocation(f, {{"keep", "1"}, {"distance", "50"}});
    f.tc.loop().advance(0.1);
    d.moveTo(f, 39.915, 116.404);
    d.moveTo(f, 39.9152, 116.404);  // about 22 m: held back
    // The step from the held back fix is only 0.0004 degrees, about 44 m, and would fail the 50 m
    // limit. The reply therefore shows that the distance is measured from the last fix replied,
    // 39.915.
    d.moveTo(f, 39.9156, 116.404);  // about 67 m from the last reply
    EXPECT_EQ(replies(f).size(), 2u);
    f.post("local_tarvex_obj", {{"methodName", "stopLocation"}});
    // Far more than 50 m away, so only the stop can explain the silence.
    d.moveTo(f, 41, 118);
    EXPECT_TRUE(f.newScripts().empty());
  }
}

TEST(LocationMapCommandsTest, ThePlatformsRefusalsShowTheirAlertAndNeverAPosition) {
  {
    BridgeFixture f(config("2"));
    Device d(f, "2");
    // Set after Device, whose constructor has switched the services on.
    d.manager->setLocationServicesEnabled(false);
    getLocation(f);
    f.tc.loop().advance(1);
    // A fix that arrives in spite of the refusal must not reach the page.
    d.moveTo(f, 39.915, 116.404);
    auto alert = f.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "定位服务未开启");
    EXPECT_EQ(alert->message(), "请在手机设置中开启定位服务");
    EXPECT_TRUE(f.newScripts().empty());
    // Tapping the button leads to the settings address, which is opened only once the loop has
    // run.
    ASSERT_TRUE(alert->tapAction("去开启"));
    f.tc.loop().advance(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
  }
  {
    BridgeFixture f(config("2"));
    Device d(f, "2");
    d.manager->setAuthorizationStatus(dev::LocationAuthorization::Denied);
    getLocation(f);
    f.tc.loop().advance(1);
    d.moveTo(f, 39.915, 116.404);
    auto alert = f.presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "定位被拒绝");
    EXPECT_EQ(alert->message(), "请允许定位");
    EXPECT_TRUE(f.newScripts().empty());
  }
  {
    // Not asked yet: asked when in use, started after 0.05 s.
    BridgeFixture f(config("2"));
    Device d(f, "2");
    d.manager->setAuthorizationStatus(dev::LocationAuthorization::NotDetermined);
    getLocation(f);
    EXPECT_EQ(d.manager->authorizationRequests(), 1);
    EXPECT_FALSE(d.manager->isUpdating());
    // After 0.04 s the updates are still off, and after 0.06 s in all they are on, which brackets
    // the 0.05 s delay.
    f.tc.loop().advance(0.04);
    EXPECT_FALSE(d.manager->isUpdating());
    f.tc.loop().advance(0.02);
    EXPECT_TRUE(d.manager->isUpdating());
    // A failure of the platform's manager is replied as a text, unlike a failure of the first
    // provider's client, which stays silent.
    d.manager->fail("kCLErrorDomain 0");
    f.tc.loop().runUntilIdle();
    EXPECT_EQ(replies(f), std::vector<std::string>{"定位失败"});
  }
}

// Only the first provider's client asks for the permission, and only when
// it starts without one; the app asks the platform for always.
TEST(LocationMapCommandsTest, TheFirstProvidersClientHasTheAppAskForThePermission) {
  using A = dev::LocationAuthorization;
  // requests is how often the platform must be asked: 1 only for provider "1" without a decision,
  // 0 when it is already allowed or for provider "0".
  struct Case {
    const char* provider;
    A status;
    int requests;
  };
  const Case cases[] = {
      {"1", A::NotDetermined, 1}, {"1", A::AuthorizedWhenInUse, 0}, {"0", A::NotDetermined, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider + std::string(c.requests ? " asks" : " does not ask"));
    BridgeFixture f(config(c.provider));
    // Opened at trace level before the command, because the two lines looked for below are read
    // from the trace.
    LogCapture traces(LogCapture::Trace);
    Device d(f, c.provider);
    d.manager->setAuthorizationStatus(c.status);
    // The status the fake takes on when asked, which is checked further down.
    d.manager->setAnswer(A::AuthorizedAlways);
    getLocation(f);
    f.tc.loop().runUntilIdle();
    EXPECT_EQ(d.manager->authorizationRequests(), c.requests);
    EXPECT_EQ(traces.contains("location authorization request always"), c.requests == 1);
    EXPECT_EQ(traces.contains("location.first needsAuthorization"), c.requests == 1);
    if (c.requests) {
      EXPECT_EQ(d.manager->authorizationStatus(), A::AuthorizedAlways);
    }
    // The fix is replied in all three cases, also for provider "0", where the permission was never
    // asked for.
    d.moveTo(f, 39.915, 116.404);
    EXPECT_EQ(replies(f), std::vector<std::string>{kBeijing});
  }
}

TEST(LocationMapCommandsTest, TheProvidersFailuresAndEmptyUpdatesReplyNothing) {
  BridgeFixture f(config("1"));
  Device d(f, "1");
  getLocation(f, {{"keep", true}, {"distance", 0}});
  d.first->emptyUpdate();
  d.first->fail("timeout");
  f.tc.loop().runUntilIdle();
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_TRUE(f.nothingShown());
  // An unknown provider does nothing at all.
  BridgeFixture none(config("7"));
  // The device is there so that a start by mistake would show. The provider given to it matters
  // only to moveTo, which is not called here.
  Device nd(none, "2");
  getLocation(none);
  none.tc.loop().advance(1);
  EXPECT_FALSE(nd.manager->isUpdating());
  EXPECT_FALSE(nd.first->isUpdating());
}

TEST(LocationMapCommandsTest, WithoutTheDeviceScriptThePhoneShowsTheServicesAlert) {
  // No Device is built, so the phone's own location manager answers, and it counts as switched
  // off.
  BridgeFixture f(config("2"));
  getLocation(f);
  f.tc.loop().advance(1);
  ASSERT_TRUE(f.presentedAlert());
  EXPECT_EQ(f.presentedAlert()->title(), "定位服务未开启");
  EXPECT_TRUE(f.newScripts().empty());
}

// ---- Maps ----

TEST(LocationMapCommandsTest, RouteAddressesEscapeEachValueAsAQueryComponent) {
  struct Row {
    int type;
    const char* from;
    const char* to;
    const char* url;
  };
  // The names are escaped, the fixed parts are not: a comma in a name becomes %2C while the one
  // between coordinates stays, and a space becomes %20, not a plus. An & or # in a name therefore
  // cannot begin a new parameter or cut the address short.
  const Row rows[] = {
      {1, "A", "B",
       "baidumap://map/direction?origin=latlng:39.9,116.4%7Cname:A&destination=latlng:31.2,121.5%7Cname:B&"
       "mode=driving&coord_type=gcj02"},
      {2, "天安门", "外滩",
       "iosamap://path?sourceApplication=applicationName&sid=BGVIS1&slat=39.9&slon=116.4&"
       "sname=%E5%A4%A9%E5%AE%89%E9%97%A8&did=BGVIS2&dlat=31.2&dlon=121.5&dname=%E5%A4%96%E6%BB%A9&dev=0&m=0&"
       "t=0"},
      {3, "A", "B", "comgooglemaps://?saddr=39.9,116.4&daddr=31.2,121.5&directionsmode=drive"},
      {4, "a b", "",
       "qqmap://map/routeplan?type=drive&fromcoord=39.9,116.4&tocoord=31.2,121.5&policy=1&from=a%20b&to="},
      {1, "X|Y", "Z#1",
       "baidumap://map/"
       "direction?origin=latlng:39.9,116.4%7Cname:X%7CY&destination=latlng:31.2,121.5%7Cname:Z%231&"
       "mode=driving&coord_type=gcj02"},
      {4, "X&mode=walking", "a=b?c+d,e",
       "qqmap://map/routeplan?type=drive&fromcoord=39.9,116.4&tocoord=31.2,121.5&policy=1&"
       "from=X%26mode%3Dwalking&to=a%3Db%3Fc%2Bd%2Ce"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.url);
    EXPECT_EQ(MapTool::routeURL(r.type, "39.9", "116.4", "31.2", "121.5", r.from, r.to), r.url);
  }
  // The types run from 1 to 4; their neighbours 0 and 5 give no address.
  EXPECT_EQ(MapTool::routeURL(0, "1", "2", "3", "4", "", ""), std::nullopt);
  EXPECT_EQ(MapTool::routeURL(5, "1", "2", "3", "4", "", ""), std::nullopt);
}

TEST(LocationMapCommandsTest, MapCommandsReplyCodeAndTheMapTypeAsSent) {
  // The app may ask about the map apps its Info.plist lists.
  BridgeFixture f(config("2"), [](const std::filesystem::path& bundle) {
    writeInfoPlist(bundle, {{"LSApplicationQueriesSchemes",
                             fnd::Value::array({"qqmap", "baidumap", "iosamap", "comgooglemaps"})}});
  });
  auto& app = ui::Application::shared();
  // The only map app installed, so "TXMap" answers "1" while "BDMap" and "GDMap" answer "0",
  // although their schemes are listed too.
  app.setSchemeInstalled("qqmap", true);
  // Adds the callback, runs the loop and returns only the replies to this one body.
  auto post = [&](fnd::Value body) {
    body["callbackMethod"] = "cb";
    f.post("local_tarvex_obj", body);
    f.tc.loop().runUntilIdle();
    return replies(f);
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(post({{"methodName", "checkMap"}, {"mapType", "TXMap"}}),
            V{R"({  "code": "1",  "mapType": "TXMap"})"});
  EXPECT_EQ(post({{"methodName", "checkMap"}, {"mapType", "BDMap"}}),
            V{R"({  "code": "0",  "mapType": "BDMap"})"});
  // An unknown name checks the phone's own maps and carries the name as sent.
  EXPECT_EQ(post({{"methodName", "checkMap"}, {"mapType", "x\"'</script>"}}),
            V{R"({  "code": "1",  "mapType": "x\"'</script>"})"});
  EXPECT_EQ(post({{"methodName", "openMap"}, {"mapType", "TXMap"}}),
            V{R"({  "code": "1",  "mapType": "TXMap"})"});
  // The single entry also shows that the three checkMap calls before it opened nothing.
  EXPECT_EQ(app.openedURLs(), V{"qqmap://"});
  EXPECT_EQ(post({{"methodName", "openMap"}, {"mapType", "GDMap"}}),
            V{R"({  "code": "0",  "mapType": "GDMap"})"});
  // Needs no installed scheme, since the phone has its own maps.
  EXPECT_EQ(post({{"methodName", "openMap"}, {"mapType", "AppleMap"}}),
            V{R"({  "code": "1",  "mapType": "AppleMap"})"});
  // startlon is a number and the other coordinates are text; both forms end up as plain digits in
  // the address.
  fnd::Value route{{"methodName", "navMap"}, {"mapType", "TXMap"}, {"startlat", "39.9"}, {"startlon", 116.4},
                   {"endlat", "31.2"},       {"endlon", "121.5"},  {"startName", "A"},   {"endName", "B"}};
  EXPECT_EQ(post(route), V{R"({  "code": "1",  "mapType": "TXMap"})"});
  EXPECT_EQ(app.openedURLs().back(),
            "qqmap://map/routeplan?type=drive&fromcoord=39.9,116.4&tocoord=31.2,121.5&policy=1&from=A&to=B");
  // A coordinate that is missing, empty, not a number or out of range: "0",
  // nothing opened.
  for (const fnd::Value& bad : {fnd::Value(""), fnd::Value("abc"), fnd::Value("91"), fnd::Value("39.9x"),
                                fnd::Value("0x10"), fnd::Value(nullptr), fnd::Value("1e1")}) {
    SCOPED_TRACE(bad.dump());
    // A fresh copy each round, so just one coordinate is bad and the refusal can be traced to it.
    fnd::Value body = route;
    body["startlat"] = bad;
    std::size_t opened = app.openedURLs().size();
    EXPECT_EQ(post(body), V{R"({  "code": "0",  "mapType": "TXMap"})"});
    EXPECT_EQ(app.openedURLs().size(), opened);
  }
  // No text "mapType": ignored.
  EXPECT_TRUE(post({{"methodName", "checkMap"}, {"mapType", 4}}).empty());
  EXPECT_TRUE(f.nothingShown());
}

TEST(LocationMapCommandsTest, MapCommandsWithTheirSwitchOffShowTheOlderAlert) {
  fnd::Value c = config("2");
  // Removes the switch that config turns on; the alert then takes the place of a reply.
  c.erase("jsCallNativeNav");
  BridgeFixture f(c);
  f.post("local_tarvex_obj", {{"methodName", "navMap"}, {"mapType", "TXMap"}, {"callbackMethod", "cb"}});
  ASSERT_EQ(f.alertViews().size(), 1u);
  EXPECT_EQ(f.alertViews().front()->message(), "没有开启地图功能");
  EXPECT_TRUE(f.newScripts().empty());
}

}  // namespace
}  // namespace qvb::test
