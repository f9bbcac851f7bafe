/*
 * Matches page addresses against configured patterns to name a native page, and against tab
 * addresses to find a tab index. Both lookups first pass the link through the same normalising
 * step, so one closing slash makes no difference to the result.
 */
#include "shell/PrimitiveTool.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "shell/StringCategories.h"

namespace qvb {

PrimitiveTool& PrimitiveTool::shareInstance() { return AppContext::current().shared<PrimitiveTool>(); }

std::optional<std::string> PrimitiveTool::stringInterceptLink(std::string_view link) const {
  if (link.empty()) return std::nullopt;
  // Only one slash goes: "a//" becomes "a/", and "/" becomes an empty string, which is still a
  // value and not nullopt.
  if (link.back() == '/') link.remove_suffix(1);
  return std::string(link);
}

std::optional<std::string> PrimitiveTool::classOfPrimitiveWithLink(std::string_view link) const {
  static constexpr std::pair<std::string_view, std::string_view> kPages[] = {
      {"nativeMainMatchUrl", "MainViewController"},
      {"nativeListMatchUrl", "ListViewController"},
      {"nativeMemberMatchUrl", "PersonViewController"},
  };
  auto normalisedLink = stringInterceptLink(link);
  if (!normalisedLink) return std::nullopt;
  // Table order decides when a link fits several patterns; a key whose configured text is empty
  // yields no pattern and is passed over.
  for (const auto& [key, className] : kPages) {
    auto pattern = stringInterceptLink(configText(key));
    if (pattern && getRegExpressResult(*normalisedLink, *pattern)) return std::string(className);
  }
  return std::nullopt;
}

int PrimitiveTool::numOfPrimitiveWithLink(std::string_view link, const BottomItemsHolder* controllers,
                                          std::string_view param) const {
  auto normalisedLink = stringInterceptLink(link);
  if (!normalisedLink) return kNoTab;
  // A link of "/" arrives here as an empty string and so ends as kNoTab.
  return returnClassNumWithClass({}, controllers, *normalisedLink);
}

int PrimitiveTool::returnClassNumWithClass(std::string_view cls, const BottomItemsHolder* controllers,
                                           std::string_view link) const {
  // An empty link is no address, even for a tab that has none.
  if (!controllers || link.empty()) return kNoTab;
  const auto& items = controllers->bottomItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].btn_url == link) return int(i);
  return kNoTab;
}

}  // namespace qvb
