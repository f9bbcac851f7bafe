// The root container's guide pages: whether this launch shows them, and
// putting them over everything.

#include <string>
#include <vector>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/UserDefaults.h"
#include "shell/IntroductionView.h"
#include "shell/LaunchPages.h"
#include "shell/SliderViewController.h"

namespace qvb {

namespace {

constexpr const char* kShownForVersion = "firstLanch";

// Entries without a text value are skipped, so the result may be shorter than the configured list
// or empty.
std::vector<std::string> guideImages() {
  std::vector<std::string> names;
  if (const fnd::Value* list = config("Guide_images"); list && list->is_array())
    for (const auto& entry : *list)
      if (auto name = fnd::textValue(&entry)) names.push_back(*name);
  return names;
}

}  // namespace

// Returns false only when the guide was already shown for this version; true does not promise that
// a guide is on screen, as an empty image list also gives true.
bool SliderViewController::setIntroductionView() {
  auto& context = AppContext::current();
  if (!configOn("is_everytime_show_guide")) {
    std::string version =
        fnd::textOrEmpty(fnd::member(context.bundle().infoDictionary(), "CFBundleShortVersionString"));
    auto& defaults = context.userDefaults();
    if (defaults.stringForKey(kShownForVersion) == version) return false;
    // Recorded before the images are read, so images added later under the same version number do
    // not bring the guide up.
    defaults.setObject(kShownForVersion, version);
  }
  auto images = guideImages();
  if (images.empty()) return true;
  auto guide = IntroductionView::make(std::move(images));
  guide->setFrame(view()->bounds());
  guide->setNeedsLayout();
  guide->layoutIfNeeded();
  auto& launch = LaunchPages::shared();
  // The guide holds the launch pages weakly, since launch.guideView refers back to the guide.
  guide->didLeave = [weak = launch.weak_from_this()] {
    if (auto pages = weak.lock()) pages->launchPagesGone();
  };
  view()->addSubview(guide);
  launch.guideView = guide;
  return true;
}

}  // namespace qvb
