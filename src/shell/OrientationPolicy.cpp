/*
 * Answers rotation questions for view controllers from the orientation names listed in Info.plist.
 * The names stay plain strings, and the two support tests look them up on each call; autorotation
 * and the mask rest on those tests alone. The preferred orientation ignores the list and asks the
 * running application.
 */
#include "shell/OrientationPolicy.h"

#include <algorithm>

#include "core/AppContext.h"
#include "ui/Application.h"

namespace qvb {

OrientationPolicy::OrientationPolicy(std::vector<std::string> supported) : supported_(std::move(supported)) {
  // An empty list would give a zero mask. A list of unknown names is not empty, so it gets no
  // portrait fallback and does give one.
  if (supported_.empty()) supported_.push_back("UIInterfaceOrientationPortrait");
}

std::shared_ptr<OrientationPolicy> OrientationPolicy::fromInfoDictionary(const fnd::Value& info) {
  std::vector<std::string> names;
  if (info.is_object()) {
    const fnd::Value* list = fnd::member(info, "UISupportedInterfaceOrientations");
    if (list && list->is_array()) {
      // Entries that are not strings are skipped; if none is left, the constructor falls back to
      // portrait.
      for (const auto& item : *list)
        if (item.is_string()) names.push_back(item.get<std::string>());
    }
  }
  return std::make_shared<OrientationPolicy>(std::move(names));
}

bool OrientationPolicy::holds(const char* name) const {
  return std::find(supported_.begin(), supported_.end(), name) != supported_.end();
}

bool OrientationPolicy::supportsPortait() const {
  return holds("UIInterfaceOrientationPortrait") || holds("UIInterfaceOrientationPortraitUpsideDown");
}

bool OrientationPolicy::supportsLandscape() const {
  return holds("UIInterfaceOrientationLandscapeLeft") || holds("UIInterfaceOrientationLandscapeRight");
}

bool OrientationPolicy::shouldAutorotate() const { return supportsLandscape() && supportsPortait(); }

ui::OrientationMask OrientationPolicy::supportedInterfaceOrientations() const {
  // One name brings in its whole pair: "UIInterfaceOrientationLandscapeLeft" alone gives the full
  // Landscape mask, yet no autorotation.
  ui::OrientationMask mask = 0;
  if (supportsLandscape()) mask |= ui::orientation_mask::Landscape;
  if (supportsPortait()) mask |= ui::orientation_mask::Portrait | ui::orientation_mask::PortraitUpsideDown;
  return mask;
}

ui::InterfaceOrientation OrientationPolicy::preferredInterfaceOrientationForPresentation() const {
  auto* ctx = ui::UIContext::currentOrNull();
  return ctx ? ctx->application().statusBarOrientation() : ui::InterfaceOrientation::Unknown;
}

void installOrientationPolicy() {
  auto& ctx = AppContext::current();
  ctx.ui().setDefaultOrientationPolicy(OrientationPolicy::fromInfoDictionary(ctx.bundle().infoDictionary()));
}

}  // namespace qvb
