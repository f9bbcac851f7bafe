#pragma once
// Commands that reach the location services (the provider chosen by
// "loactionService_ios"), the map hand-off and the user's contacts.

#include "bridge/BridgeCommands.h"

namespace qvb {

class LocationMapCommands {
 public:
  LocationMapCommands() = delete;

  static void stopLocation(const CommandCall& call);
  static void getLocation(const CommandCall& call);
  static void navMap(const CommandCall& call);
  static void checkMap(const CommandCall& call);
  static void openMap(const CommandCall& call);
  static void getContact(const CommandCall& call);
  static void getAllContact(const CommandCall& call);
  static void addContact(const CommandCall& call);
};

}  // namespace qvb
