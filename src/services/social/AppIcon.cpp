#include "services/social/AppIcon.h"

#include "shell/AppContext.h"

namespace qvb {

std::string appIconFileName() {
  const fnd::Value& info = AppContext::current().bundle().infoDictionary();
  const fnd::Value* icons = fnd::member(info, "CFBundleIcons");
  const fnd::Value* primary = icons ? fnd::member(*icons, "CFBundlePrimaryIcon") : nullptr;
  const fnd::Value* files = primary ? fnd::member(*primary, "CFBundleIconFiles") : nullptr;
  if (!files || !files->is_array() || files->empty()) return {};
  return fnd::textOrEmpty(&files->back());
}

}  // namespace qvb
