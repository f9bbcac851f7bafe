/*
 * Looks up the app icon's name in the bundle's information dictionary and turns a named bundle
 * picture into bytes; the two functions share no state.
 */
#include "services/social/AppIcon.h"

#include "core/AppContext.h"
#include "ui/Image.h"

namespace qvb {

std::string appIconFileName() {
  const fnd::Value& info = AppContext::current().bundle().infoDictionary();
  const fnd::Value* icons = fnd::member(info, "CFBundleIcons");
  const fnd::Value* primary = icons ? fnd::member(*icons, "CFBundlePrimaryIcon") : nullptr;
  const fnd::Value* files = primary ? fnd::member(*primary, "CFBundleIconFiles") : nullptr;
  if (!files || !files->is_array() || files->empty()) return {};
  // For the entries "a" and "b" the answer is "b".
  return fnd::textOrEmpty(&files->back());
}

fnd::Bytes bundleImageBytes(const std::string& name) {
  auto image = ui::Image::named(AppContext::current().bundle(), name, 1);
  if (!image) return {};
  auto png = image->pngData();
  return fnd::Bytes(png.empty() ? image->jpegData(1.0) : png);
}

}  // namespace qvb
