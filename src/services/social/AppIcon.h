#pragma once
// The app icon's file name: the last entry of the Info.plist key path
// "CFBundleIcons.CFBundlePrimaryIcon.CFBundleIconFiles"; "" without one.
// And the bytes a share sends of a bundle picture.

#include <string>

#include "foundation/Value.h"

namespace qvb {

std::string appIconFileName();

// The bundle image `name` as PNG (JPEG of quality 1.0 when PNG gives
// nothing); empty without such an image.
fnd::Bytes bundleImageBytes(const std::string& name);

}  // namespace qvb
