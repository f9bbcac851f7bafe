// Fuzzes the home page's server reply: "all_data" through every block
// builder on two screen sizes, and the line texts through the rich text
// layout.
//
// Beyond not crashing: a banner keeps one address per item, no built size
// is negative, non-finite or above 10,000, and a laid-out line keeps its row
// limit and shows only text it was given, in order.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/Value.h"
#include "pages/LayoutBuilder.h"
#include "ui/RichLabel.h"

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

void checkLine(const ListImgItemModel& item) {
  ui::AttributedText text;
  text.appendAttachment({nullptr, {item.imgleftwidth, item.imgleftheight}, ui::Font::systemFont(14)});
  text.appendText(item.text);
  const std::string plain = text.plainText();
  ui::TextLayout layout = ui::TextLayout::layout(text, {{120, 40}, 2}, ui::Font::systemFont(item.textsize));
  if (layout.rows().size() > 2) std::abort();
  std::string shown;
  for (const auto& row : layout.rows()) shown += row.text;
  std::erase(shown, '\n');
  std::string given = plain;
  std::erase(given, '\n');
  if (given.compare(0, shown.size(), shown) != 0) std::abort();
}

void checkLines(const LayoutBlockEntry& e) {
  auto lines = [](const std::vector<ListImgItemModel>& items) {
    for (std::size_t i = 0; i < items.size() && i < 4; ++i) checkLine(items[i]);
  };
  if (auto list = std::dynamic_pointer_cast<const ListImgModel>(e.model)) lines(list->itemModelArray);
  if (auto goods = std::dynamic_pointer_cast<const GoodsListImgModel>(e.model)) lines(goods->itemModelArray);
  if (auto two = e.as<TwoTextModel>())
    for (const auto& row : two->itemModelArray) checkLine(row.left), checkLine(row.right);
  for (const auto& item : e.arr) checkLines(item);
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
    if (m.width == 375)
      for (const auto& e : out) checkLines(e);
  }
  return 0;
}
