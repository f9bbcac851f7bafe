#pragma once
// The router: which native page (home, list, member) a page address belongs
// to, and which tab shows it. Patterns come from the configuration keys
// "nativeMainMatchUrl", "nativeListMatchUrl", "nativeMemberMatchUrl" and
// "nativeLinkageMatchUrl". Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ButtonDataModel.h"

namespace qvb {

class PrimitiveTool {
 public:
  // The process-wide router, made empty on first use.
  static PrimitiveTool& shareInstance();

  // The normalised patterns, filled once at launch by
  // AppDelegate::readPrimitive(); the tab bar reads it.
  std::vector<std::string>& primitiveMuArray() { return primitiveMuArray_; }

  // nullopt for an empty link; the link without one trailing "/"; else the
  // link as it is.
  std::optional<std::string> stringInterceptLink(std::string_view link) const;

  // "MainViewController", "ListViewController" or "PersonViewController" for
  // the first of the home, list and member patterns the link matches; nullopt
  // when none does. The classification pattern is never tested here.
  std::optional<std::string> classOfPrimitiveWithLink(std::string_view link) const;

  // Index of the first tab whose address equals the normalised link, 999 when
  // no tab does or there is no tab bar (`controllers` null). `param` is unused.
  int numOfPrimitiveWithLink(std::string_view link, const BottomItemsHolder* controllers,
                             std::string_view param) const;
  // The tab search itself, on an already normalised link; `cls` is unused.
  int returnClassNumWithClass(std::string_view cls, const BottomItemsHolder* controllers,
                              std::string_view link) const;

  static constexpr int kNoTab = 999;

 private:
  std::vector<std::string> primitiveMuArray_;
};

}  // namespace qvb
