// The application delegate's part in routing: the launch fill of the router.

#include "core/Config.h"
#include "launch/AppDelegate.h"
#include "shell/PrimitiveTool.h"

namespace qvb {

void AppDelegate::readPrimitive() {
  static constexpr std::string_view kKeys[] = {"nativeMainMatchUrl", "nativeListMatchUrl",
                                               "nativeMemberMatchUrl", "nativeLinkageMatchUrl"};
  PrimitiveTool& router = PrimitiveTool::shareInstance();
  for (std::string_view key : kKeys) {
    if (auto pattern = router.stringInterceptLink(configText(key)))
      router.primitiveMuArray().push_back(std::move(*pattern));
  }
}

}  // namespace qvb
