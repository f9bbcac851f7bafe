/*
 * Turns a map type and texts for two places into an address that a map app can open, or into a
 * call to the phone's own maps. A type is an index into one table that gives the address to probe
 * and the address to open. A route is checked first, then built from the type's template with each
 * value escaped, then opened. Nothing is kept between calls, and the outcome goes to the caller's
 * callback, which may be empty.
 */
#include "services/location/MapTool.h"

#include <array>
#include <cctype>
#include <cmath>
#include <vector>

#include "core/AppContext.h"
#include "foundation/Url.h"
#include "ui/Application.h"

namespace qvb {

namespace {

// One map app: the first address is only used to ask whether the app can be opened, the second is
// what a plain open uses.
struct MapApp {
  const char* testAddress;
  const char* openAddress;  // nullptr: the phone's own maps
};
// The position in this table is the map type, so its order must agree with the names in mapTypeOf
// and the cases in routeURL.
constexpr std::array<MapApp, 5> kApps{{
    {"https://maps.apple.com/", nullptr},
    {"baidumap://", "baidumap://map/"},
    {"iosamap://", "iosamap://"},
    {"comgooglemaps://", "comgooglemaps://"},
    {"qqmap://", "qqmap://"},
}};

// Must pass before a type is cast to an index: -1 would become a huge unsigned number.
bool known(int type) { return type >= 0 && type < static_cast<int>(kApps.size()); }

// The whole-address escape: what may not stand in a URL is escaped, the
// template's own separators stay.
const fnd::UrlCharacterSet& urlString() {
  // The bar is not in this set, so the "|name:" of the type 1 template goes out escaped, while its
  // colon, commas and ampersands stay.
  static const auto set = fnd::UrlCharacterSet::alphanumericsAnd(";/?:@&=+$,-_.!~*'()#");
  return set;
}

// A coordinate text that is wholly a number within `limit`.
std::optional<double> coordinate(const std::optional<std::string>& text, double limit) {
  if (!text || text->empty()) return std::nullopt;
  const std::string& t = *text;
  // Receives how many characters stod took; "39.9abc" gives 4 of 7 and is refused below.
  std::size_t used = 0;
  double v = 0;
  try {
    // Throws when no number starts the text or when it does not fit a double; both become nullopt.
    v = std::stod(t, &used);
  } catch (...) {
    return std::nullopt;
  }
  // The finite test is needed beside the limit because stod accepts "nan", and a NaN compared with
  // the limit is never greater.
  if (used != t.size() || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
  // Hexadecimal and exponent forms are numbers to stod, not to a map app.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'))
      return std::nullopt;
  return v;
}

// The callback moves into the open's own completion, so it hears the open's result and not merely
// that the open was asked for.
void openAddress(const std::string& url, MapTool::Done done) {
  ui::Application::shared().openURL(url, [done = std::move(done)](bool ok) {
    if (done) done(ok);
  });
}

}  // namespace

// The match is exact and case-sensitive; an unknown name falls back to 0, the phone's own maps, so
// the result is a valid type for the other methods.
int MapTool::mapTypeOf(const std::string& name) {
  static const std::array<const char*, 5> kNames{"AppleMap", "BDMap", "GDMap", "GGMap", "TXMap"};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<int>(i);
  return 0;
}

// An unknown type answers false before the table is read.
bool MapTool::cheackMapInstalled(int type) {
  return known(type) &&
         ui::Application::shared().canOpenURL(kApps[static_cast<std::size_t>(type)].testAddress);
}

void MapTool::openMap(int type, Done done) {
  if (!known(type)) {
    if (done) done(false);
    return;
  }
  const MapApp& app = kApps[static_cast<std::size_t>(type)];
  // Only type 0 has no address; it goes through the device's maps service, whose answer is
  // immediate, so the callback runs before this method returns.
  if (!app.openAddress) {
    bool ok = AppContext::current().devices().maps->openCurrentLocation();
    if (done) done(ok);
    return;
  }
  openAddress(app.openAddress, std::move(done));
}

std::optional<std::string> MapTool::routeURL(int type, const std::string& startlat,
                                             const std::string& startlon, const std::string& endlat,
                                             const std::string& endlon, const std::string& from,
                                             const std::string& to) {
  const char* format = nullptr;
  // Pointers to the arguments, one for each %@ of the chosen template and in the same order. Types
  // 1 and 2 put each name after its point, type 4 puts both names last, and type 3 takes no names.
  // A template changed without its list would misplace values or read past the end.
  std::vector<const std::string*> values;
  switch (type) {
    case 1:
      format =
          "baidumap://map/"
          "direction?origin=latlng:%@,%@|name:%@&destination=latlng:%@,%@|name:%@&mode=driving&"
          "coord_type=gcj02";
      values = {&startlat, &startlon, &from, &endlat, &endlon, &to};
      break;
    case 2:
      format =
          "iosamap://"
          "path?sourceApplication=applicationName&sid=BGVIS1&slat=%@&slon=%@&sname=%@&did=BGVIS2&dlat=%@&"
          "dlon=%@&dname=%@&dev=0&m=0&t=0";
      values = {&startlat, &startlon, &from, &endlat, &endlon, &to};
      break;
    case 3:
      format = "comgooglemaps://?saddr=%@,%@&daddr=%@,%@&directionsmode=drive";
      values = {&startlat, &startlon, &endlat, &endlon};
      break;
    case 4:
      format = "qqmap://map/routeplan?type=drive&fromcoord=%@,%@&tocoord=%@,%@&policy=1&from=%@&to=%@";
      values = {&startlat, &startlon, &endlat, &endlon, &from, &to};
      break;
    default:
      return std::nullopt;
  }
  // Values are escaped as query components before they are placed, so a
  // name like "X&mode=walking" stays a name.
  std::string out, literal;
  std::size_t next = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '@') {
      out += fnd::percentEncode(literal, urlString());
      literal.clear();
      out += fnd::percentEncode(*values[next++], fnd::UrlCharacterSet::unreserved());
      // Steps over the '@'; the loop's own increment then leaves the placeholder.
      ++p;
    } else {
      literal += *p;
    }
  }
  // Flushes the text after the last placeholder, such as "&directionsmode=drive"; it is empty when
  // a template ends in a value.
  out += fnd::percentEncode(literal, urlString());
  return out;
}

void MapTool::navgationMap(int type, const std::optional<std::string>& startlat,
                           const std::optional<std::string>& startlon,
                           const std::optional<std::string>& endlat, const std::optional<std::string>& endlon,
                           const std::string& from, const std::string& to, Done done) {
  // Holds the callback by reference, so it may only be used before the callback is moved into
  // openAddress.
  auto fail = [&] {
    if (done) done(false);
  };
  auto slat = coordinate(startlat, 90), slon = coordinate(startlon, 180);
  auto elat = coordinate(endlat, 90), elon = coordinate(endlon, 180);
  // Everything is checked before any app is opened, so the dereferences below have values and the
  // type is 0 to 4.
  if (!slat || !slon || !elat || !elon || !known(type)) return fail();
  if (type == 0) {
    bool ok =
        AppContext::current().devices().maps->openDirections({*slat, *slon, from}, {*elat, *elon, to}, {});
    if (done) done(ok);
    return;
  }
  // Passes the texts as given rather than the parsed numbers, so no digits are lost to formatting.
  auto url = routeURL(type, *startlat, *startlon, *endlat, *endlon, from, to);
  if (!url) return fail();
  openAddress(*url, std::move(done));
}

}  // namespace qvb
