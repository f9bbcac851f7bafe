/*
 * Sets a button's image from a bundle file, after a text-only check that the name cannot lead out
 * of the bundle.
 */
#include "shell/ButtonCategories.h"

#include <filesystem>
#include <string>

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "ui/Image.h"

namespace qvb {

namespace {

// Names come from configuration and pages: they must stay inside the bundle.
bool staysInBundle(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  std::filesystem::path p{std::string(name)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Whole components are compared, so "a/../b.png" is refused although it would end inside, while
  // "a..b.png" passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

void y_setImage(ui::Button& button, std::string_view name) {
  if (!staysInBundle(name)) {
    fnd::log("y_setImage: refused image name outside the bundle: " + std::string(name));
    button.setImage(nullptr);
    return;
  }
  ui::ImagePtr image;
  // With no such file `image` stays null, and the call below then clears the button.
  if (auto path = AppContext::current().bundle().pathForResource(name, ""))
    image = ui::Image::fromFile(*path);
  button.setImage(std::move(image));
}

}  // namespace qvb
