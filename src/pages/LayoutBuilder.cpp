/*
 * Turns server layout blocks into section entries, each pairing a row kind with its models. A list
 * is walked block by block, the block's type text picks a member function from a static table, and
 * that builder reads the values through the layout helpers and appends to `out`. Builders differ
 * in how items become sections: one entry per item, one entry whose model holds all the items, or
 * one entry with a nested entry per item. The metrics are the only state, so calls do not depend
 * on one another and sections keep the order of their blocks.
 */
#include "pages/LayoutBuilder.h"

#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "foundation/ValueBounds.h"

namespace qvb {

namespace layout {

std::string text(const fnd::Value& dict, const char* key) { return fnd::textOrEmpty(fnd::member(dict, key)); }

// Bounds a number that has already been read; the overload below reads the member itself.
double size(double value) { return fnd::boundedSize(value); }

float size(const fnd::Value& dict, const char* key) {
  return static_cast<float>(fnd::sizeValue(fnd::member(dict, key)));
}

// Clamps instead of narrowing, which could wrap: 3,000,000,000 becomes 2,147,483,647 and not a
// negative number.
int integer(const fnd::Value& dict, const char* key) {
  long long value = fnd::integerValue(fnd::member(dict, key));
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Hands back the member's own pointer without copying the list, so `dict` must stay alive and
// unchanged while the result is in use. An empty list is still non-null.
const fnd::Value* list(const fnd::Value& dict, const char* key) {
  const fnd::Value* v = fnd::member(dict, key);
  return v && v->is_array() ? v : nullptr;
}

// Works because list() tells an empty list from an absent one: {"list": []} passes, while {} and
// {"list": null} do not.
bool keepableList(const fnd::Value& dict) { return list(dict, "list") != nullptr; }

}  // namespace layout

namespace {

using layout::list;
using layout::size;
using layout::text;

// Calls `each` for every object element of the list member `key`.
template <class F>
void forEachObject(const fnd::Value& dict, const char* key, F each) {
  // Skipped elements leave no gap, so a model's item n is the nth object, not necessarily the nth
  // element: [{}, 5, {}] makes two calls, and the second object becomes item 1.
  const fnd::Value* items = list(dict, key);
  if (!items) return;
  for (const auto& item : *items)
    if (item.is_object()) each(item);
}

// A line's keys, written out whole: the lines are most of a page's values.
struct LineKeys {
  const char* imgleft;
  const char* imgleftwidth;
  const char* imgleftheight;
  const char* text;
  const char* textcolor;
  const char* textsize;
  const char* imgright;
  const char* imgrightwidth;
  const char* imgrightheight;
};
// Filled by position, so the order must match the fields of LineKeys. All of them are const char*,
// so a swapped pair would compile and silently read the wrong member.
constexpr LineKeys kLine = {"imgleft",  "imgleftwidth", "imgleftheight", "text",          "textcolor",
                            "textsize", "imgright",     "imgrightwidth", "imgrightheight"};
// Both halves of a two-text row lie in the same JSON object and are told apart by prefix;
// twoTextModel reads each row once with this table and once with the right-hand one.
constexpr LineKeys kLeftLine = {"left_imgleft",  "left_imgleftwidth",  "left_imgleftheight",
                                "left_text",     "left_textcolor",     "left_textsize",
                                "left_imgright", "left_imgrightwidth", "left_imgrightheight"};
constexpr LineKeys kRightLine = {"right_imgleft",  "right_imgleftwidth",  "right_imgleftheight",
                                 "right_text",     "right_textcolor",     "right_textsize",
                                 "right_imgright", "right_imgrightwidth", "right_imgrightheight"};

// Takes the key table as a parameter so that plain lines and both halves of a two-text row share
// one reader.
ListImgItemModel lineModel(const fnd::Value& d, const LineKeys& key) {
  ListImgItemModel m;
  m.imgleft = text(d, key.imgleft);
  m.imgleftwidth = size(d, key.imgleftwidth);
  m.imgleftheight = size(d, key.imgleftheight);
  m.text = text(d, key.text);
  m.textcolor = text(d, key.textcolor);
  m.textsize = size(d, key.textsize);
  m.imgright = text(d, key.imgright);
  m.imgrightwidth = size(d, key.imgrightwidth);
  m.imgrightheight = size(d, key.imgrightheight);
  return m;
}

// The result is empty when "titles" is missing or is not a list, so an item without lines still
// gets its model.
std::vector<ListImgItemModel> lines(const fnd::Value& d) {
  std::vector<ListImgItemModel> out;
  forEachObject(d, "titles", [&](const fnd::Value& t) { out.push_back(lineModel(t, kLine)); });
  return out;
}

// The braces fill MapItemModel by position: four adjacent texts, then the size. Reordering that
// struct's text fields would mix them up without a compile error.
MapItemModel mapItem(const fnd::Value& d) {
  return {text(d, "imgurl"), text(d, "link"), text(d, "title"), text(d, "titlecolor"), size(d, "titlesize")};
}

// Leaves hasArr false, so modelAt answers with this one model whatever the item number.
LayoutBlockEntry modelEntry(RowKind kind, LayoutModelPtr model) { return {kind, std::move(model)}; }

// The entry's own model stays null, so as<T>() on it finds nothing; callers reach the models
// through modelAt or `arr`. hasArr is set even for an empty `arr`, which keeps a section without
// items recognisable as a per-item one.
LayoutBlockEntry arrEntry(RowKind kind, std::vector<LayoutBlockEntry> arr) {
  LayoutBlockEntry e(kind, nullptr);
  e.hasArr = true;
  e.arr = std::move(arr);
  return e;
}

}  // namespace

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// new kind that has no tag yet.
const char* rowTag(RowKind kind) {
  switch (kind) {
    case RowKind::PageScroll:
      return "PageScrollModel";
    case RowKind::Navigation:
      return "NavigationModel";
    case RowKind::GoodsView:
      return "GoodsViewModel";
    case RowKind::FourMap:
      return "FourMapModel";
    case RowKind::ThreeMap:
      return "ThreeMapModel";
    case RowKind::ListImg:
      return "ListImgModel";
    case RowKind::TitleImg1:
      return "TitleImgModel1";
    case RowKind::TitleImg2:
      return "TitleImgModel2";
    case RowKind::TitleImg3:
      return "TitleImgModel3";
    case RowKind::GoodsListImg1:
      return "GoodsListImgModel1";
    case RowKind::GoodsListImg2:
      return "GoodsListImgModel2";
    case RowKind::ImgRow:
      return "ImgRowModel";
    case RowKind::TwoText:
      return "TwoTextModel";
    case RowKind::Other:
      break;
  }
  return "";
}

// Counts from 0 up to Other, so Other must stay the last enumerator and the values must stay
// contiguous; a kind placed after it would not be found. An empty tag matches none of the kinds
// tried and ends as Other.
RowKind rowKindOf(std::string_view tag) {
  for (int k = 0; k < static_cast<int>(RowKind::Other); ++k)
    if (tag == rowTag(static_cast<RowKind>(k))) return static_cast<RowKind>(k);
  return RowKind::Other;
}

// Without hasArr, `n` is ignored and not range-checked. With it, two elements and n = 2 give null.
LayoutModelPtr LayoutBlockEntry::modelAt(std::size_t n) const {
  if (!hasArr) return model;
  return n < arr.size() ? arr[n].model : nullptr;
}

// The result of dealBlock is dropped on purpose of the loop: a block of unknown type adds nothing
// and the blocks after it are still built.
void LayoutBuilder::dealDataWithArray(const fnd::Value& allData, std::vector<LayoutBlockEntry>& out) const {
  if (!allData.is_array()) return;
  for (const auto& block : allData)
    if (block.is_object()) dealBlock(block, out);
}

namespace {
using Deal = void (LayoutBuilder::*)(const fnd::Value&, std::vector<LayoutBlockEntry>&) const;

// The builder of a block type, found with one look-up.
Deal dealFor(std::string_view type) {
  // Built on the first call and shared from then on. The keys view string literals, which live as
  // long as the program, and a look-up by view needs no temporary string.
  static const std::unordered_map<std::string_view, Deal> deals = {
      {"banner", &LayoutBuilder::dealPageScrollModelWithDictionary},
      {"gongge", &LayoutBuilder::dealNavigationModelWithDictionary},
      {"piclist", &LayoutBuilder::dealGoodsViewModelWithDictionary},
      {"img4", &LayoutBuilder::dealFourMapModelWithDictionary},
      {"img3left", &LayoutBuilder::deaLThreeMapModelWithDictionary},
      {"img3right", &LayoutBuilder::deaLThreeMapModelWithDictionary},
      {"piclistimgleft_subright", &LayoutBuilder::dealPicListImgLeftSubrightWithDictionary},
      {"piclistimgright_subright", &LayoutBuilder::dealPicListImgLeftSubrightWithDictionary},
      {"piclistimgleft_subleft", &LayoutBuilder::dealPicListImgLeftSubrightWithDictionary},
      {"piclistimgright_subleft", &LayoutBuilder::dealPicListImgLeftSubrightWithDictionary},
      {"titleimg1", &LayoutBuilder::dealTitleImgWithDictionary},
      {"titleimg2", &LayoutBuilder::dealTitleImgWithDictionary},
      {"titleimg3", &LayoutBuilder::dealTitleImgWithDictionary},
      {"goodslistimgleft_subleft", &LayoutBuilder::dealGoodsListImgWithDictionary},
      {"goodslistimgleft_subright", &LayoutBuilder::dealGoodsListImgWithDictionary},
      {"goodslistimgup_subleft", &LayoutBuilder::dealGoodslistImgupWithDictionary},
      {"goodslistimgup_subright", &LayoutBuilder::dealGoodslistImgupWithDictionary},
      {"imgrow", &LayoutBuilder::dealImgRowWithDictionary},
      {"twotext", &LayoutBuilder::dealTwoTextWithDictionary},
  };
  auto it = deals.find(type);
  return it == deals.end() ? nullptr : it->second;
}
}  // namespace

// True means that a builder ran, not that `out` grew: a "piclist" block without a list returns
// true and appends nothing.
bool LayoutBuilder::dealBlock(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const {
  if (!block.is_object()) return false;
  // The temporary text lives until the end of this statement, and the result is a member pointer
  // that keeps no view of it.
  const Deal deal = dealFor(text(block, "type"));
  if (!deal) return false;
  (this->*deal)(block, out);
  return true;
}

void LayoutBuilder::dealPageScrollModelWithDictionary(const fnd::Value& block,
                                                      std::vector<LayoutBlockEntry>& out) const {
  auto model = std::make_shared<PageScrollModel>();
  model->height = size(block, "height");
  // Both arrays grow in the same step, which keeps their indexes matched even for an item without
  // a picture address.
  forEachObject(block, "list", [&](const fnd::Value& item) {
    model->itmeModelArray.push_back({text(item, "imgurl"), text(item, "link")});
    model->imageArray.push_back(text(item, "imgurl"));
  });
  out.push_back(modelEntry(RowKind::PageScroll, model));
}

// `num` is the block's column count, passed in because the item does not carry it. It may be null
// when the block lacks the key, and is read as text first, so a number and a spelled number take
// the same path.
std::shared_ptr<NavigationModel> LayoutBuilder::navigationModel(const fnd::Value& item,
                                                                const fnd::Value* num) const {
  auto model = std::make_shared<NavigationModel>();
  model->imgurl = text(item, "imgurl");
  model->title = text(item, "title");
  model->link = text(item, "link");
  model->titlesize = text(item, "titlesize");
  model->titlecolor = text(item, "titlecolor");
  model->width = size(fnd::floatValue(fnd::member(item, "width")));
  model->height = size(fnd::floatValue(fnd::member(item, "height")));
  model->cornerRadius = std::string(1, '5');
  long long column = fnd::integerText(fnd::textOrEmpty(num));
  // Fewer than one column would divide by nothing.
  model->column = column < 1 ? 1 : column > INT_MAX ? INT_MAX : static_cast<int>(column);
  // Rounded down so that a full row cannot exceed the screen: 375 over 4 columns is 93.75, floored
  // to 93, and four items take 372.
  model->itemWidth = std::floor(m_.width / model->column);
  // The 40 is added before scaling, so it grows with the design too: height 60 at scaleH 1.2 gives
  // 120.
  model->itemHeight = m_.sH(model->height + 40);
  return model;
}

void LayoutBuilder::dealNavigationModelWithDictionary(const fnd::Value& block,
                                                      std::vector<LayoutBlockEntry>& out) const {
  std::vector<LayoutBlockEntry> arr;
  const fnd::Value* num = fnd::member(block, "num");
  forEachObject(block, "list", [&](const fnd::Value& item) {
    arr.push_back(modelEntry(RowKind::Navigation, navigationModel(item, num)));
  });
  // Appended even when the list gave no items, so the block still takes its place as one section.
  out.push_back(arrEntry(RowKind::Navigation, std::move(arr)));
}

std::shared_ptr<GoodsViewModel> LayoutBuilder::goodsViewModel(const fnd::Value& item) const {
  auto model = std::make_shared<GoodsViewModel>();
  model->font_size = layout::integer(item, "font_size");
  model->layout = text(item, "layout");
  model->add_type = text(item, "add_type");
  model->add_num = text(item, "add_num");
  model->add_sort = text(item, "add_sort");
  model->title = text(item, "title");
  model->subtitle = text(item, "subtitle");
  model->subtitles = text(item, "subtitles");
  model->imgurl = text(item, "imgurl");
  model->link = text(item, "link");
  model->param = text(item, "param");
  // One full-width row, whatever the block asks.
  model->style_type = 9;
  return model;
}

// Every item becomes a section of its own, so a block with an empty list leaves no trace in `out`.
void LayoutBuilder::dealGoodsViewModelWithDictionary(const fnd::Value& block,
                                                     std::vector<LayoutBlockEntry>& out) const {
  forEachObject(block, "list", [&](const fnd::Value& item) {
    out.push_back(modelEntry(RowKind::GoodsView, goodsViewModel(item)));
  });
}

namespace {
// Gathers the whole block into one model. The type text is stored with it because the row kind
// alone does not tell "img3left" from "img3right".
std::shared_ptr<MapModel> mapModel(const fnd::Value& block) {
  auto model = std::make_shared<MapModel>();
  model->type = text(block, "type");
  forEachObject(block, "list",
                [&](const fnd::Value& item) { model->itemModelArray.push_back(mapItem(item)); });
  return model;
}
}  // namespace

void LayoutBuilder::dealFourMapModelWithDictionary(const fnd::Value& block,
                                                   std::vector<LayoutBlockEntry>& out) const {
  out.push_back(modelEntry(RowKind::FourMap, mapModel(block)));
}

void LayoutBuilder::deaLThreeMapModelWithDictionary(const fnd::Value& block,
                                                    std::vector<LayoutBlockEntry>& out) const {
  out.push_back(modelEntry(RowKind::ThreeMap, mapModel(block)));
}

// The type belongs to the block, not the item, so the caller reads it once and passes it in.
std::shared_ptr<ListImgModel> LayoutBuilder::listImgModel(const fnd::Value& item,
                                                          const std::string& type) const {
  auto model = std::make_shared<ListImgModel>();
  model->imgurl = text(item, "imgurl");
  model->link = text(item, "link");
  model->type = type;
  model->itemModelArray = lines(item);
  return model;
}

// Serves the four "piclistimg" types under one row kind; which side the picture and text take
// survives only in each model's type.
void LayoutBuilder::dealPicListImgLeftSubrightWithDictionary(const fnd::Value& block,
                                                             std::vector<LayoutBlockEntry>& out) const {
  const std::string type = text(block, "type");
  forEachObject(block, "list", [&](const fnd::Value& item) {
    out.push_back(modelEntry(RowKind::ListImg, listImgModel(item, type)));
  });
}

void LayoutBuilder::dealTitleImgWithDictionary(const fnd::Value& block,
                                               std::vector<LayoutBlockEntry>& out) const {
  auto model = std::make_shared<TitleImgModel>();
  model->imgleft = text(block, "imgleft");
  model->imgright = text(block, "imgright");
  model->subtitle = text(block, "subtitle");
  model->subtitlesize = size(block, "subtitlesize");
  model->subtitlecolor = text(block, "subtitlecolor");
  model->title = text(block, "title");
  model->titlesize = size(block, "titlesize");
  model->titlecolor = text(block, "titlecolor");
  model->type = text(block, "type");
  forEachObject(block, "list", [&](const fnd::Value& item) {
    model->itemModelArray.push_back({text(item, "imgurl"), text(item, "link")});
  });
  // Any type other than the first two ends as TitleImg3. Through dealBlock that is just
  // "titleimg3", but a direct call with another type lands there as well.
  const RowKind kind = model->type == "titleimg1"   ? RowKind::TitleImg1
                       : model->type == "titleimg2" ? RowKind::TitleImg2
                                                    : RowKind::TitleImg3;
  out.push_back(modelEntry(kind, model));
}

std::shared_ptr<GoodsListImgModel> LayoutBuilder::goodsListImgModel(const fnd::Value& item,
                                                                    const std::string& type) const {
  auto model = std::make_shared<GoodsListImgModel>();
  model->imgurl = text(item, "imgurl");
  model->link = text(item, "link");
  model->type = type;
  model->itemModelArray = lines(item);
  return model;
}

// One section per item, unlike the "goodslistimgup" builder below, which nests all its items in a
// single section.
void LayoutBuilder::dealGoodsListImgWithDictionary(const fnd::Value& block,
                                                   std::vector<LayoutBlockEntry>& out) const {
  const std::string type = text(block, "type");
  forEachObject(block, "list", [&](const fnd::Value& item) {
    out.push_back(modelEntry(RowKind::GoodsListImg1, goodsListImgModel(item, type)));
  });
}

// Items are collected first and then moved into one entry, so item n of the section is found
// through modelAt(n).
void LayoutBuilder::dealGoodslistImgupWithDictionary(const fnd::Value& block,
                                                     std::vector<LayoutBlockEntry>& out) const {
  const std::string type = text(block, "type");
  std::vector<LayoutBlockEntry> arr;
  forEachObject(block, "list", [&](const fnd::Value& item) {
    arr.push_back(modelEntry(RowKind::GoodsListImg2, goodsListImgModel(item, type)));
  });
  out.push_back(arrEntry(RowKind::GoodsListImg2, std::move(arr)));
}

void LayoutBuilder::dealImgRowWithDictionary(const fnd::Value& block,
                                             std::vector<LayoutBlockEntry>& out) const {
  auto model = std::make_shared<ImgRowModel>();
  model->type = text(block, "type");
  model->height = size(block, "height");
  model->radius = text(block, "radius");
  model->img = text(block, "img");
  model->link = text(block, "link");
  // These elements keep their address under "img", where the other picture lists use "imgurl".
  forEachObject(block, "list", [&](const fnd::Value& item) {
    model->itemModelArray.push_back({text(item, "img"), text(item, "link")});
  });
  // Guards the division by the item count; with no items the width keeps its initial 0.
  if (!model->itemModelArray.empty()) {
    double width = m_.width / static_cast<double>(model->itemModelArray.size());
    // The comparison is with the text "1", and text() also turns a number 1 into it. Three
    // pictures on a 375 wide screen get 125 each, or 115 with the radius set at scaleW 1.
    if (model->radius == "1") width -= m_.sW(10);
    // Many pictures can push the width below zero: 50 of them give 7.5 - 10 = -2.5, which is
    // stored as 0.
    model->width = static_cast<float>(width < 0 ? 0 : width);
  }
  out.push_back(modelEntry(RowKind::ImgRow, model));
}

std::shared_ptr<TwoTextModel> LayoutBuilder::twoTextModel(const fnd::Value& item) const {
  auto model = std::make_shared<TwoTextModel>();
  model->link = text(item, "link");
  forEachObject(item, "titles", [&](const fnd::Value& row) {
    model->itemModelArray.push_back({lineModel(row, kLeftLine), lineModel(row, kRightLine)});
  });
  // Adds up the height of all rows, each being the left half's scaled text size plus a scaled 15.
  // Left sizes 14 and 12 at scaleH 1 give 29 + 27 = 56. The models must be filled before this
  // loop, and no rows leave 0.
  double lineH = 0;
  for (const auto& row : model->itemModelArray) lineH += m_.sH(row.left.textsize) + m_.sH(15);
  model->lineH = static_cast<float>(lineH);
  return model;
}

void LayoutBuilder::dealTwoTextWithDictionary(const fnd::Value& block,
                                              std::vector<LayoutBlockEntry>& out) const {
  forEachObject(block, "list", [&](const fnd::Value& item) {
    out.push_back(modelEntry(RowKind::TwoText, twoTextModel(item)));
  });
}

}  // namespace qvb
