#pragma once
// The rotation policy of every view controller that sets none of its own:
// it follows the orientations the app's Info.plist lists under
// "UISupportedInterfaceOrientations".

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/UIContext.h"

namespace qvb {

class OrientationPolicy : public ui::DefaultOrientationPolicy {
 public:
  // The orientation names; an empty list stands for portrait only.
  explicit OrientationPolicy(std::vector<std::string> supported);
  // From an Info.plist dictionary; a missing or malformed list gives portrait.
  static std::shared_ptr<OrientationPolicy> fromInfoDictionary(const fnd::Value& info);

  const std::vector<std::string>& supportedOrientations() const { return supported_; }
  bool supportsPortait() const;
  bool supportsLandscape() const;

  // Both pairs present: rotation allowed.
  bool shouldAutorotate() const override;
  // The landscape pair and/or the portrait pair, or none.
  ui::OrientationMask supportedInterfaceOrientations() const override;
  // The application's current status bar orientation.
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

 private:
  bool holds(const char* name) const;
  std::vector<std::string> supported_;
};

// Installs the policy of the current app context's Info.plist into its UI
// context. Start-up calls it before it builds the window.
void installOrientationPolicy();

}  // namespace qvb
