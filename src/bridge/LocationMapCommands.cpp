/*
 * Answers the page's location, map and contact commands by passing them to the matching service
 * and turning its callback into a reply. Location commands go through a small table of functions
 * filled for the configured provider, so the code that uses it is the same for each service. Map
 * commands first pass a configuration gate, then need a "mapType", which comes back in their JSON
 * reply. The callbacks hold a copy of the command, so they can answer after the command itself has
 * returned.
 */
#include "bridge/LocationMapCommands.h"

#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeHost.h"
#include "bridge/JsonReply.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "services/device/AddressBookTool.h"
#include "services/location/BaiduLocation.h"
#include "services/location/MapTool.h"
#include "services/location/TencentLocation.h"
#include "services/location/getLocationModel.h"
#include "ui/ViewController.h"

namespace qvb {

namespace {

using Finish = std::function<void(const std::string&)>;

// The configured provider's operations, or none.
struct Provider {
  std::function<void(bool)> setKeepGPS;
  std::function<void(double)> setDistance;
  // Each service has one slot for this callback, so a new location command takes the answers away
  // from the one before it.
  std::function<void(Finish)> setFinish;
  std::function<void()> start;
  std::function<void()> stop;
};

// Maps the setting "2", "1" or "0" to a service; any other text gives nullopt, and the location
// commands then do nothing and send no reply. The functions refer to the service object without
// owning it, so it must outlive the returned table.
std::optional<Provider> provider() {
  std::string which = configText("loactionService_ios");
  if (which == "2") {
    auto& s = getLocationModel::location();
    return Provider{[&s](bool k) { s.setKeepGPS(k); }, [&s](double d) { s.setDistance(d); },
                    [&s](Finish f) { s.getLocationFinishi = std::move(f); }, [&s] { s.startWorking(); },
                    [&s] { s.stopWorking(); }};
  }
  if (which == "1") {
    auto& s = BaiduLocation::baiduLocation();
    return Provider{[&s](bool k) { s.setKeepGPS(k); }, [&s](double d) { s.setDistance(d); },
                    [&s](Finish f) { s.BaiduLocationFinishi = std::move(f); },
                    [&s] { s.startBaiduLocation(); }, [&s] { s.stopBaiduLocation(); }};
  }
  if (which == "0") {
    auto& s = TencentLocation::location();
    return Provider{[&s](bool k) { s.setKeepGPS(k); }, [&s](double d) { s.setDistance(d); },
                    [&s](Finish f) { s.TencentLocationFinishi = std::move(f); },
                    [&s] { s.startTencentWorking(); }, [&s] { s.stopTentcentWorking(); }};
  }
  return std::nullopt;
}

// The map commands' own gate, tested inside them.
bool mapsOn(const CommandCall& call) {
  // With maps switched off the user sees an alert, if the host is still there, but the page gets
  // no reply.
  if (configOn("jsCallNativeNav")) return true;
  if (auto host = call.lockHost()) showBridgeAlert(*host, "没有开启地图功能", AlertForm::AlertView);
  return false;
}

// The code is the text "1" or "0", not a number, and mapType is returned just as the page spelled
// it, so the page can match the reply to its request.
void mapReply(const CommandCall& call, const std::string& mapType, bool ok) {
  call.reply(jsonReplyText(fnd::Value{{"code", ok ? "1" : "0"}, {"mapType", mapType}}));
}

}  // namespace

// Stops the provider configured now; the finish callback from the last getLocation stays in its
// slot.
void LocationMapCommands::stopLocation(const CommandCall&) {
  if (auto p = provider()) p->stop();
}

void LocationMapCommands::getLocation(const CommandCall& call) {
  auto p = provider();
  if (!p) return;
  // Must come before the check for a missing "distance" below, which overrides it: keep true
  // without a distance still ends as false.
  p->setKeepGPS(fnd::boolValue(fnd::member(call.body, "keep")));
  // "distance" not a number or <= 0: no filter.
  double distance = fnd::floatValue(fnd::member(call.body, "distance"));
  // A distance of 50 is passed on as 50, while -5 becomes 0. A value that is present but not a
  // number also gives 0, yet leaves "keep" as the page asked.
  p->setDistance(distance > 0 ? distance : 0);
  // Without "distance" a location is a single fix.
  if (fnd::isMissing(fnd::member(call.body, "distance"))) p->setKeepGPS(false);
  // Set before start so that a fix that arrives at once finds its receiver. It may run many times
  // when the provider keeps reporting.
  p->setFinish([call](const std::string& text) {
    fnd::log("^^^^^^" + text);
    // An empty text is logged but not sent, so the page hears nothing of it.
    if (!text.empty()) call.reply(text);
  });
  p->start();
}

void LocationMapCommands::navMap(const CommandCall& call) {
  if (!mapsOn(call)) return;
  auto mapType = call.text("mapType");
  if (!mapType) return;
  // Missing coordinates are passed on as missing, for the tool to handle, while missing names
  // become empty text.
  MapTool::navgationMap(MapTool::mapTypeOf(*mapType), call.textForm("startlat"), call.textForm("startlon"),
                        call.textForm("endlat"), call.textForm("endlon"),
                        call.textForm("startName").value_or(""), call.textForm("endName").value_or(""),
                        [call, type = *mapType](bool ok) { mapReply(call, type, ok); });
}

void LocationMapCommands::checkMap(const CommandCall& call) {
  if (!mapsOn(call)) return;
  auto mapType = call.text("mapType");
  if (!mapType) return;
  // Answers at once in the same shape as navMap and openMap; here code "1" means that the map app
  // was found.
  mapReply(call, *mapType, MapTool::cheackMapInstalled(MapTool::mapTypeOf(*mapType)));
}

void LocationMapCommands::openMap(const CommandCall& call) {
  if (!mapsOn(call)) return;
  auto mapType = call.text("mapType");
  if (!mapType) return;
  MapTool::openMap(MapTool::mapTypeOf(*mapType),
                   [call, type = *mapType](bool ok) { mapReply(call, type, ok); });
}

void LocationMapCommands::getContact(const CommandCall& call) {
  // Without a living host and its controller there is nothing to present the picker on, and the
  // command ends without a reply.
  auto host = call.lockHost();
  if (!host) return;
  auto* controller = host->viewController();
  if (!controller) return;
  // shared_from_this requires that the controller is already owned by a shared_ptr.
  AddressBookTool::shareAddressBookTool().getPhoneNumberOnViewController(controller->shared_from_this(),
                                                                         [call](const std::string& text) {
                                                                           std::string line = text;
                                                                           // Line feeds are dropped, not replaced, so "a\nb"
                                                                           // reaches the page as "ab". getAllContact passes its
                                                                           // text on unchanged.
                                                                           std::erase(line, '\n');
                                                                           call.reply(line);
                                                                         });
}

void LocationMapCommands::getAllContact(const CommandCall& call) {
  AddressBookTool::shareAddressBookTool().getAllContacts(
      [call](const std::string& text) { call.reply(text); });
}

void LocationMapCommands::addContact(const CommandCall& call) {
  // Without an object there is nothing to save: the tool answers "0".
  const fnd::Value* contact = fnd::member(call.body, "contact");
  APeople people = contact ? APeople::fromJson(*contact) : APeople{};
  AddressBookTool::shareAddressBookTool().creatContact(people,
                                                       [call](const std::string& text) { call.reply(text); });
}

}  // namespace qvb
