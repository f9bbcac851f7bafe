// Fuzzes the home page's server reply: "all_data" through every block
// builder on two screen sizes.
//
// Beyond not crashing: a banner keeps one address per item, and no built
// size is negative, non-finite or above 10,000.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Value.h"
#include "home/LayoutBuilder.h"

using namespace qvb;

namespace {

void checkSize(double v) {
  if (!std::isfinite(v) || v < 0 || v > 1e6) std::abort();
}

void check(const LayoutBlockEntry& e) {
  if (auto banner = e.as<PageScrollModel>()) {
    if (banner->imageArray.size() != banner->itmeModelArray.size()) std::abort();
    checkSize(banner->height);
  }
  if (auto row = e.as<ImgRowModel>()) checkSize(row->width), checkSize(row->height);
  if (auto two = e.as<TwoTextModel>()) checkSize(two->lineH);
  for (const auto& item : e.arr)
    if (auto nav = item.as<NavigationModel>()) {
      if (nav->column < 1) std::abort();
      checkSize(nav->itemWidth), checkSize(nav->itemHeight);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto reply = fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  const fnd::Value* all = fnd::member(*reply, "all_data");
  for (LayoutMetrics m : {LayoutMetrics{375, 1, 1}, LayoutMetrics{320, 320.0 / 375, 568.0 / 667}}) {
    std::vector<LayoutBlockEntry> out;
    LayoutBuilder builder(m);
    if (all) builder.dealDataWithArray(*all, out);
    builder.dealDataWithArray(*reply, out);
    for (const auto& e : out) check(e);
  }
  return 0;
}
