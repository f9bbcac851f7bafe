#pragma once
// Hands the native pages what they need of the layers above them (the HTTP
// helper, the Documents store, the router, the root container, the web page
// controller, the browser, cache clearing) and the design scale factors:
// the pages sit below all of these, so launch, which knows them, fills the
// context's NativePageHost. Main thread, at launch.

#include "core/AppContext.h"

namespace qvb {

void installNativePageHost(AppContext& ctx, double scaleW, double scaleH);

}  // namespace qvb
