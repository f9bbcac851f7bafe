#pragma once
// Hands a position or a route to a map app: the phone's own maps (type 0)
// or one of four outside map apps by their URL schemes (1 to 4). Answers
// YES or NO; opens answer once the open has succeeded or failed. Main
// thread.

#include <functional>
#include <optional>
#include <string>

namespace qvb {

class MapTool {
 public:
  MapTool() = delete;
  using Done = std::function<void(bool ok)>;

  // "AppleMap" 0, "BDMap" 1, "GDMap" 2, "GGMap" 3, "TXMap" 4, any other 0.
  static int mapTypeOf(const std::string& name);

  static bool cheackMapInstalled(int type);
  static void openMap(int type, Done done);
  // A driving route; coordinates as texts. A coordinate that is missing,
  // empty, not wholly a number or outside ±90 / ±180 answers NO and opens
  // nothing.
  static void navgationMap(int type, const std::optional<std::string>& startlat,
                           const std::optional<std::string>& startlon,
                           const std::optional<std::string>& endlat, const std::optional<std::string>& endlon,
                           const std::string& from, const std::string& to, Done done);
  // The route address of types 1 to 4: each value escaped as a query
  // component, the template escaped as a URL; nullopt for another type.
  static std::optional<std::string> routeURL(int type, const std::string& startlat,
                                             const std::string& startlon, const std::string& endlat,
                                             const std::string& endlon, const std::string& from,
                                             const std::string& to);
};

}  // namespace qvb
