#include "shell/GXViewController.h"

#include "foundation/Log.h"

namespace qvb {

GXViewController::GXViewController() { fnd::log("tab bar: placeholder controller without tabs"); }

}  // namespace qvb
