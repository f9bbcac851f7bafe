#include "shell/GXViewController.h"

#include "foundation/Log.h"

namespace qvb {

GXViewController::GXViewController() { fnd::log("tab bar: placeholder controller without tabs"); }

void GXViewController::selectedIndex(std::int64_t index) {
  if (index < 0) return;
  setSelectedIndex(static_cast<std::size_t>(index));
}

}  // namespace qvb
