#pragma once
// A button image read straight from the app bundle. Main thread only.

#include <string_view>

#include "ui/Button.h"

namespace qvb {

// The normal-state image becomes the image in the bundle file `name` (a path
// relative to the bundle), read from the file each time, past the named-image
// cache; none when the file is missing or not an image. A name that is
// absolute or holds a ".." component is refused without reading anything:
// the image becomes none and the refusal is logged.
void y_setImage(ui::Button& button, std::string_view name);

}  // namespace qvb
