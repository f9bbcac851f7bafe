// The home page's blocks: the nineteen types, their sizes and the replies a
// server should not send.

#include <gtest/gtest.h>

#include "pages/LayoutBuilder.h"

namespace qvb {
namespace {

using fnd::Value;

// Runs one reply through a fresh builder and hands back the flat list of entries in the order they
// were appended. Tests that expect exact sizes pass their own metrics; the others take the
// defaults.
std::vector<LayoutBlockEntry> build(const Value& allData, LayoutMetrics metrics = {}) {
  std::vector<LayoutBlockEntry> out;
  LayoutBuilder(metrics).dealDataWithArray(allData, out);
  return out;
}

// The items differ on purpose: only the first has "titles", so the per-type test also covers an
// item without them. Having two lets a type that gives one entry per item (2 sections) be told
// from one that gathers the whole list into a single entry (1 section).
Value twoItems() {
  return Value::array({{{"imgurl", "a.png"}, {"link", "la"}, {"titles", Value::array({{{"text", "t"}}})}},
                       {{"imgurl", "b.png"}, {"link", "lb"}}});
}

TEST(LayoutBuilder, EveryTypeGivesItsRowTagSectionsAndItems) {
  struct Case {
    const char* type;
    const char* tag;
    size_t sections;
    bool arr;
    size_t firstItems;  // elements of "arr", or 1 for a "model" entry
  };
  // Three shapes appear here: one model for the whole block, such as "banner"; one model entry per
  // list item, such as "piclist" with 2 sections; and one entry whose "arr" holds the items, such
  // as "gongge" with 1 section and 2 elements. Several types share a tag, so the tag alone does
  // not identify the block's type.
  const Case cases[] = {
      {"banner", "PageScrollModel", 1, false, 1},
      {"gongge", "NavigationModel", 1, true, 2},
      {"piclist", "GoodsViewModel", 2, false, 1},
      {"img4", "FourMapModel", 1, false, 1},
      {"img3left", "ThreeMapModel", 1, false, 1},
      {"img3right", "ThreeMapModel", 1, false, 1},
      {"piclistimgleft_subright", "ListImgModel", 2, false, 1},
      {"piclistimgright_subright", "ListImgModel", 2, false, 1},
      {"piclistimgleft_subleft", "ListImgModel", 2, false, 1},
      {"piclistimgright_subleft", "ListImgModel", 2, false, 1},
      {"titleimg1", "TitleImgModel1", 1, false, 1},
      {"titleimg2", "TitleImgModel2", 1, false, 1},
      {"titleimg3", "TitleImgModel3", 1, false, 1},
      {"goodslistimgleft_subleft", "GoodsListImgModel1", 2, false, 1},
      {"goodslistimgleft_subright", "GoodsListImgModel1", 2, false, 1},
      {"goodslistimgup_subleft", "GoodsListImgModel2", 1, true, 2},
      {"goodslistimgup_subright", "GoodsListImgModel2", 1, true, 2},
      {"imgrow", "ImgRowModel", 1, false, 1},
      {"twotext", "TwoTextModel", 2, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto out = build(Value::array({{{"type", c.type}, {"list", twoItems()}}}));
    ASSERT_EQ(out.size(), c.sections);
    for (const auto& e : out) {
      EXPECT_EQ(e.type, c.tag);
      EXPECT_EQ(e.hasArr, c.arr);
      if (!e.hasArr) {
        EXPECT_NE(e.model, nullptr);
      }
    }
    // Index 1 is the last of the two items; index 2 is one past the end and must give null instead
    // of reading outside "arr".
    if (c.arr) {
      ASSERT_EQ(out[0].arr.size(), c.firstItems);
      EXPECT_EQ(out[0].arr[0].type, c.tag);
      EXPECT_NE(out[0].modelAt(1), nullptr);
      EXPECT_EQ(out[0].modelAt(2), nullptr);
    }
  }
}

// The banner gives 1 entry and the piclist 3, its stray number being skipped, so 4 remain and "c"
// is at index 3. Skipped elements must not leave empty entries, which would shift the ones after
// them.
TEST(LayoutBuilder, UnknownAndNonObjectBlocksLeaveNoTrace) {
  auto out = build(Value::parse(R"([{"type":"banner","height":150,"list":[{"imgurl":"x"}]},
    {"type":"marquee"}, 7, "banner", null, [],
    {"type":"piclist","list":[{"title":"a"},3,{"title":"b"},{"title":"c"}]}])"));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].type, "PageScrollModel");
  EXPECT_EQ(out[0].as<PageScrollModel>()->height, 150);
  EXPECT_EQ(out[3].as<GoodsViewModel>()->title, "c");
  // A reply whose top level is not an array gives no entries at all.
  for (const auto& bad : {Value(), Value::object(), Value("all_data"), Value(3)})
    EXPECT_TRUE(build(bad).empty());
}

TEST(LayoutBuilder, GonggeColumnsFromNumberOrTextAndBelowOneCountsAsOne) {
  struct Case {
    Value num;
    double width;
  };
  // The width is 375 divided by the column count, without its fraction: 375 / 4 = 93.75 gives 93.
  // The count itself is cut to a whole number, so 4.9 counts as 4, and text is read by its leading
  // digits, so "5 columns" counts as 5. Whatever gives no count of at least 1 becomes one column
  // of 375.
  const Case cases[] = {{4, 93},   {"4", 93},      {5, 75},    {"5 columns", 75},        {0, 375},
                        {-3, 375}, {Value(), 375}, {"x", 375}, {Value::array({4}), 375}, {4.9, 93}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.num.dump());
    Value block = {{"type", "gongge"}, {"list", Value::array({{{"height", 50}, {"cornerRadius", "9"}}})}};
    // A null case leaves the key out, so it stands for a block without "num".
    if (!c.num.is_null()) block["num"] = c.num;
    auto out = build(Value::array({block}), {375, 1, 1.5});
    auto item = std::dynamic_pointer_cast<const NavigationModel>(out.at(0).modelAt(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemWidth, c.width);
    EXPECT_EQ(item->itemHeight, 135);
    EXPECT_EQ(item->cornerRadius, "5");
  }
}

TEST(LayoutBuilder, BuiltSizes) {
  LayoutMetrics m{375, 1, 1};
  // The radius is pasted in as raw JSON, so the caller's quotes decide whether the builder sees
  // text or a number.
  auto rows = [&](const char* radius) {
    auto out = build(Value::parse(std::string(R"([{"type":"imgrow","height":"80","radius":)") + radius +
                                  R"(,"list":[{"img":"a"},{"img":"b"},{"img":"c"}]}])"),
                     m);
    return out.at(0).as<ImgRowModel>();
  };
  // Three pictures share 375 points: 125 each with radius "0", and 115 with radius 1, which is 10
  // less per picture.
  EXPECT_EQ(rows("\"1\"")->width, 115);
  EXPECT_EQ(rows("1")->width, 115);
  EXPECT_EQ(rows("\"0\"")->width, 125);
  EXPECT_EQ(rows("\"1\"")->height, 80);
  EXPECT_EQ(build(Value::parse(R"([{"type":"imgrow"}])")).at(0).as<ImgRowModel>()->itemModelArray.size(), 0u);

  auto two = build(Value::parse(R"([{"type":"twotext","list":[
      {"titles":[{"left_textsize":14,"right_text":"r"},{"left_textsize":"16"}]}, {"link":"x"}]}])"),
                   {375, 1, 2});
  // Each title adds its left text size plus 15, and the sum is multiplied by the third metric: 2 *
  // (29 + 31) = 120. An item without titles gets 0.
  EXPECT_EQ(two.at(0).as<TwoTextModel>()->lineH, 2 * (14 + 15 + 16 + 15));
  EXPECT_EQ(two.at(0).as<TwoTextModel>()->itemModelArray[0].right.text, "r");
  EXPECT_EQ(two.at(1).as<TwoTextModel>()->lineH, 0);

  auto goods = build(Value::parse(R"([{"type":"piclist","list":[{"style_type":3,"font_size":"12px"}]}])"));
  EXPECT_EQ(goods.at(0).as<GoodsViewModel>()->style_type, 9);
  EXPECT_EQ(goods.at(0).as<GoodsViewModel>()->font_size, 12);

  // With both "list" and "titles" present, the items come from "list" alone.
  auto title =
      build(Value::parse(R"([{"type":"titleimg2","list":[{"imgurl":"p"}],"titles":[{"imgurl":"q"}]}])"));
  ASSERT_EQ(title.at(0).as<TitleImgModel>()->itemModelArray.size(), 1u);
  EXPECT_EQ(title.at(0).as<TitleImgModel>()->itemModelArray[0].imgurl, "p");
}

// A missing or object address becomes an empty string instead of being dropped, so index i in
// imageArray and in itmeModelArray stays the same item. Dropping one would pair a picture with
// another item's link.
TEST(LayoutBuilder, BannerKeepsOneAddressPerItem) {
  auto out = build(Value::parse(R"([{"type":"banner","list":[{"imgurl":"a","link":"1"},{"link":"2"},
      {"imgurl":{"x":1},"link":"3"},{"imgurl":4}]}])"));
  auto banner = out.at(0).as<PageScrollModel>();
  EXPECT_EQ(banner->imageArray, (std::vector<std::string>{"a", "", "", "4"}));
  ASSERT_EQ(banner->itmeModelArray.size(), 4u);
  EXPECT_EQ(banner->itmeModelArray[2].link, "3");
  EXPECT_EQ(banner->height, 0);
}

// Numbers read as text (12 gives "12"), numeric text as a number ("14" gives 14) and true as 1. An
// array or object where text belongs gives an empty string, and a non-object inside "titles" is
// skipped.
TEST(LayoutBuilder, ValuesOfTheWrongKindReadAsMissing) {
  auto out = build(Value::parse(R"([{"type":"piclistimgleft_subleft","list":[
      {"imgurl":["a"],"link":{"x":1},"titles":"not a list"},
      {"imgurl":12,"link":null,"titles":[{"text":5,"textsize":"14","textcolor":null,"imgleftwidth":true},7]}]}])"));
  ASSERT_EQ(out.size(), 2u);
  auto first = out[0].as<ListImgModel>();
  EXPECT_EQ(first->imgurl, "");
  EXPECT_EQ(first->link, "");
  EXPECT_TRUE(first->itemModelArray.empty());
  // The model keeps the block's own type string, while the entry's type is the shared tag
  // "ListImgModel"; this is what still tells the four list variants apart.
  EXPECT_EQ(first->type, "piclistimgleft_subleft");
  auto second = out[1].as<ListImgModel>();
  EXPECT_EQ(second->imgurl, "12");
  ASSERT_EQ(second->itemModelArray.size(), 1u);
  EXPECT_EQ(second->itemModelArray[0].text, "5");
  EXPECT_EQ(second->itemModelArray[0].textsize, 14);
  EXPECT_EQ(second->itemModelArray[0].imgleftwidth, 1);
}

TEST(LayoutBuilder, AbsurdSizesAreBounded) {
  struct Case {
    Value height;
    float read;
  };
  // Negative, non-numeric and beyond-float heights become 0, while a large but readable one is
  // capped: 20000 gives 10000. 1e39 is past the float maximum of about 3.4e38. 150.5 is exact in a
  // float, so plain equality holds.
  const Case cases[] = {{-5, 0}, {1e39, 0}, {"1e39", 0}, {20000, 10000}, {"nan", 0}, {150.5, 150.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height.dump());
    auto out = build(Value::array({{{"type", "banner"}, {"height", c.height}}}));
    EXPECT_EQ(out.at(0).as<PageScrollModel>()->height, c.read);
  }
  // One rule for every size: beyond a float is as unreadable as negative.
  auto grid = build(Value::parse(R"([{"type":"gongge","num":1,"list":[{"width":1e300,"height":-1},
                                                                       {"width":20000,"height":1}]}])"));
  auto item = std::dynamic_pointer_cast<const NavigationModel>(grid.at(0).modelAt(0));
  EXPECT_EQ(item->width, 0);
  EXPECT_EQ(item->height, 0);
  auto wide = std::dynamic_pointer_cast<const NavigationModel>(grid.at(0).modelAt(1));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 10000);
}

// This type gathers its items into one entry, so all 100000 must land in a single "arr".
TEST(LayoutBuilder, AHugeListCostsOnlyItsItems) {
  Value list = Value::array();
  for (int i = 0; i < 100000; ++i) list.push_back({{"title", "t"}, {"link", std::to_string(i)}});
  auto out = build(Value::array({{{"type", "goodslistimgup_subleft"}, {"list", list}}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].arr.size(), 100000u);
}

}  // namespace
}  // namespace qvb
