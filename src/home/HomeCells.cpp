#include "home/HomeCells.h"

#include <map>
#include <string>

#include "home/MainViewController.h"

namespace qvb {

namespace {

// Row tag → reuse identifier.
const std::map<std::string, std::string>& identifiers() {
  static const std::map<std::string, std::string> map = {
      {"PageScrollModel", "PageScrollCollectionViewCell"},
      {"NavigationModel", "NavigationCollectionViewCell"},
      {"GoodsViewModel", "GoodsViewCollectionViewCell"},
      {"FourMapModel", "FourMapCollectionViewCell"},
      {"ThreeMapModel", "ThreeMapCollectionViewCell"},
      {"ListImgModel", "ListLeftImgCollectionViewCell"},
      {"TitleImgModel1", "TitleImgCollectionViewCell"},
      {"TitleImgModel2", "TitleImg2CollectionViewCell"},
      {"TitleImgModel3", "TitleImg3CollectionViewCell"},
      {"GoodsListImgModel1", "GoodsView2CollectionViewCell"},
      {"GoodsListImgModel2", "GoodsView3CollectionViewCell"},
      {"ImgRowModel", "ImgRowCollectionViewCell"},
      {"TwoTextModel", "TwoTextCollectionViewCell"},
  };
  return map;
}

}  // namespace

void registerHomeCells(ui::CollectionView& collectionView) {
  for (const auto& identifier : MainViewController::cellArray())
    collectionView.registerCellClass<ui::CollectionViewCell>(identifier);
}

ui::Size homeItemSize(const LayoutBlockEntry& entry, std::size_t item, const LayoutMetrics& m) {
  const double W = m.width;
  const std::string& tag = entry.type;
  if (auto banner = entry.as<PageScrollModel>()) return {W, m.sH(banner->height)};
  if (tag == "NavigationModel") {
    auto nav = std::dynamic_pointer_cast<const NavigationModel>(entry.modelAt(item));
    return nav ? ui::Size{nav->itemWidth, nav->itemHeight} : ui::Size{};
  }
  if (tag == "GoodsViewModel") return {W, m.sH(100)};
  if (tag == "FourMapModel" || tag == "ThreeMapModel") return {W - m.sW(10), m.sH(200)};
  if (tag == "ListImgModel") return {W - m.sW(10), m.sH(130)};
  if (tag == "TitleImgModel1" || tag == "TitleImgModel2")
    return {W - m.sW(10), (W - m.sW(30)) / 2 + m.sH(80)};
  if (tag == "TitleImgModel3") return {W - m.sW(10), (W - m.sW(40)) / 3 + m.sH(80)};
  if (tag == "GoodsListImgModel1") return {W - m.sW(10), m.sH(160)};
  // Two to a row on a 320-point screen too.
  if (tag == "GoodsListImgModel2") return {std::min(W / 2 - m.sW(10), (W - 10 - m.sW(10)) / 2), m.sH(310)};
  if (auto row = entry.as<ImgRowModel>()) return {row->width, row->height};
  if (auto two = entry.as<TwoTextModel>()) return {W, two->lineH};
  return {};
}

ui::CollectionViewCellPtr homeCell(ui::CollectionView& collectionView, const LayoutBlockEntry& entry,
                                   const ui::IndexPath& indexPath, MainViewController& /*page*/) {
  auto it = identifiers().find(entry.type);
  if (it == identifiers().end()) return nullptr;
  return collectionView.dequeueReusableCellWithReuseIdentifier(it->second, indexPath);
}

}  // namespace qvb
