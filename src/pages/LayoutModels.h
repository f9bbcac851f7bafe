#pragma once
// The models of the home page's layout blocks, as the builder platform's JSON
// describes them, and the entry that makes one section of the page. Models
// are made by the builder (LayoutBuilder.h) on the main thread and never
// changed after; entries share them with the cells.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvb {

// What every block model is: kept behind one pointer type in the entries.
struct LayoutModel {
  virtual ~LayoutModel() = default;
};
using LayoutModelPtr = std::shared_ptr<const LayoutModel>;

struct PageItemModel {
  std::string imgurl;
  std::string link;
};

// "banner".
struct PageScrollModel : LayoutModel {
  // One address per item, index for index with itmeModelArray ("" where an
  // item has none), so a tap reports the right item.
  std::vector<std::string> imageArray;
  std::vector<PageItemModel> itmeModelArray;
  float height = 0;
};

// One item of a "gongge" block.
struct NavigationModel : LayoutModel {
  std::string imgurl;
  std::string title;
  std::string link;
  std::string cornerRadius;
  std::string titlesize;
  std::string titlecolor;
  int column = 0;
  double width = 0;
  double height = 0;
  double itemWidth = 0;
  double itemHeight = 0;
};

// One item of a "piclist" block.
struct GoodsViewModel : LayoutModel {
  int font_size = 0;
  std::string layout;
  std::string add_type;
  std::string add_num;
  std::string add_sort;
  std::string title;
  std::string subtitle;
  std::string subtitles;
  std::string imgurl;
  std::string link;
  std::string param;
  int style_type = 0;
};

struct MapItemModel {
  std::string imgurl;
  std::string link;
  std::string title;
  std::string titlecolor;
  float titlesize = 0;
};

// "img4", "img3left", "img3right".
struct MapModel : LayoutModel {
  std::vector<MapItemModel> itemModelArray;
  std::string type;
};

// One text line with optional inline pictures before and after.
struct ListImgItemModel {
  std::string imgleft;
  float imgleftwidth = 0;
  float imgleftheight = 0;
  std::string text;
  std::string textcolor;
  float textsize = 0;
  std::string imgright;
  float imgrightwidth = 0;
  float imgrightheight = 0;
};
using GoodsListImgItemModel = ListImgItemModel;

// One item of a picture-list block.
struct ListImgModel : LayoutModel {
  std::string imgurl;
  std::string link;
  std::string type;
  std::vector<ListImgItemModel> itemModelArray;
};

// One item of a goods-list block.
struct GoodsListImgModel : LayoutModel {
  std::string imgurl;
  std::string link;
  std::string type;
  std::vector<GoodsListImgItemModel> itemModelArray;
};

struct TitleImgItemModel {
  std::string imgurl;
  std::string link;
};

// "titleimg1" to "titleimg3".
struct TitleImgModel : LayoutModel {
  std::string imgleft;
  std::string imgright;
  std::string subtitle;
  float subtitlesize = 0;
  std::string subtitlecolor;
  std::string title;
  float titlesize = 0;
  std::string titlecolor;
  std::string type;
  std::vector<TitleImgItemModel> itemModelArray;
};

struct ImgRowItemsModel {
  std::string img;
  std::string link;
};

// "imgrow".
struct ImgRowModel : LayoutModel {
  std::string type;
  float height = 0;
  float width = 0;
  std::string radius;
  std::string img;
  std::string link;
  std::vector<ImgRowItemsModel> itemModelArray;
};

struct TwoTextItemModel {
  ListImgItemModel left;
  ListImgItemModel right;
};

// One item of a "twotext" block.
struct TwoTextModel : LayoutModel {
  std::vector<TwoTextItemModel> itemModelArray;
  std::string link;
  float lineH = 0;
};

// The row tags as one value, set when an entry is made: sizes, gaps and
// cells are asked for item by item, and a switch beats comparing texts.
enum class RowKind : std::uint8_t {
  PageScroll,
  Navigation,
  GoodsView,
  FourMap,
  ThreeMap,
  ListImg,
  TitleImg1,
  TitleImg2,
  TitleImg3,
  GoodsListImg1,
  GoodsListImg2,
  ImgRow,
  TwoText,
  Other,
};
// "PageScrollModel", "NavigationModel" and the others; "" for Other.
const char* rowTag(RowKind kind);
// The kind of a row tag; Other for a tag of none.
RowKind rowKindOf(std::string_view tag);

// One section of the page: a row tag and either one model for every item, or
// one element per item (hasArr).
struct LayoutBlockEntry {
  LayoutBlockEntry() = default;
  LayoutBlockEntry(std::string tag, LayoutModelPtr m)
      : type(std::move(tag)), model(std::move(m)), kind(rowKindOf(type)) {}
  LayoutBlockEntry(RowKind k, LayoutModelPtr m) : type(rowTag(k)), model(std::move(m)), kind(k) {}

  std::string type;
  LayoutModelPtr model;
  bool hasArr = false;
  std::vector<LayoutBlockEntry> arr;
  // The row tag's kind.
  RowKind kind = RowKind::Other;

  // The model of item `n`: element n's for an "arr" entry, else the entry's.
  // Null past the end.
  LayoutModelPtr modelAt(std::size_t n) const;
  // The typed model; null when the entry holds another kind.
  template <class T>
  std::shared_ptr<const T> as() const {
    return std::dynamic_pointer_cast<const T>(model);
  }
};

}  // namespace qvb
