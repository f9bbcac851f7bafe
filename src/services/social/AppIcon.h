#pragma once
// The app icon's file name: the last entry of the Info.plist key path
// "CFBundleIcons.CFBundlePrimaryIcon.CFBundleIconFiles"; "" without one.

#include <string>

namespace qvb {

std::string appIconFileName();

}  // namespace qvb
