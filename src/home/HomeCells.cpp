#include "home/HomeCells.h"

#include <map>
#include <string>

#include "home/GoodsCells.h"
#include "home/MainViewController.h"
#include "home/PictureCells.h"
#include "home/TitleImgCells.h"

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
  collectionView.registerCellClass<PageScrollCollectionViewCell>("PageScrollCollectionViewCell");
  collectionView.registerCellClass<NavigationCollectionViewCell>("NavigationCollectionViewCell");
  collectionView.registerCellClass<FourMapCollectionViewCell>("FourMapCollectionViewCell");
  collectionView.registerCellClass<ThreeMapCollectionViewCell>("ThreeMapCollectionViewCell");
  collectionView.registerCellClass<ImgRowCollectionViewCell>("ImgRowCollectionViewCell");
  collectionView.registerCellClass<GoodsViewCollectionViewCell>("GoodsViewCollectionViewCell");
  collectionView.registerCellClass<ListLeftImgCollectionViewCell>("ListLeftImgCollectionViewCell");
  collectionView.registerCellClass<TitleImgCollectionViewCell>("TitleImgCollectionViewCell");
  collectionView.registerCellClass<TitleImg2CollectionViewCell>("TitleImg2CollectionViewCell");
  collectionView.registerCellClass<TitleImg3CollectionViewCell>("TitleImg3CollectionViewCell");
  collectionView.registerCellClass<GoodsView2CollectionViewCell>("GoodsView2CollectionViewCell");
  collectionView.registerCellClass<GoodsView3CollectionViewCell>("GoodsView3CollectionViewCell");
  collectionView.registerCellClass<TwoTextCollectionViewCell>("TwoTextCollectionViewCell");
}

void cellBgColorWithCell(ui::CollectionViewCell& cell, bool card) {
  cell.contentView()->setBackgroundColor(card ? ui::Color::white() : ui::Color::clear());
  cell.contentView()->setCornerRadius(card ? 10 : 0);
  cell.setCornerRadius(card ? 10 : 0);
  cell.contentView()->setClipsToBounds(card);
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

namespace {
void empty(ui::CollectionViewCell& cell) {
  while (!cell.contentView()->subviews().empty())
    cell.contentView()->subviews().back()->removeFromSuperview();
}
}  // namespace

ui::CollectionViewCellPtr homeCell(ui::CollectionView& collectionView, const LayoutBlockEntry& entry,
                                   const ui::IndexPath& indexPath,
                                   const std::shared_ptr<MainViewController>& page,
                                   const LayoutMetrics& metrics) {
  auto it = identifiers().find(entry.type);
  if (it == identifiers().end()) return nullptr;
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(it->second, indexPath);
  if (!cell) return nullptr;
  const auto n = static_cast<std::size_t>(indexPath.row);
  if (auto banner = std::dynamic_pointer_cast<PageScrollCollectionViewCell>(cell)) {
    banner->setModel(entry.as<PageScrollModel>(), metrics);
    banner->setDelegate(page);
  } else if (auto nav = std::dynamic_pointer_cast<NavigationCollectionViewCell>(cell)) {
    empty(*nav);
    nav->setModel(std::dynamic_pointer_cast<const NavigationModel>(entry.modelAt(n)));
    nav->drawNavigationView(metrics);
    nav->contentView()->setBackgroundColor(ui::Color::white());
  } else if (auto four = std::dynamic_pointer_cast<FourMapCollectionViewCell>(cell)) {
    empty(*four);
    four->setModel(entry.as<MapModel>());
    four->setDelegate(page);
    four->drawNavigationView(metrics);
    cellBgColorWithCell(*four, true);
  } else if (auto three = std::dynamic_pointer_cast<ThreeMapCollectionViewCell>(cell)) {
    empty(*three);
    three->setModel(entry.as<MapModel>());
    three->setDelegate(page);
    three->drawNavigationView(metrics);
    cellBgColorWithCell(*three, true);
  } else if (auto picture = std::dynamic_pointer_cast<ImgRowCollectionViewCell>(cell)) {
    auto row = entry.as<ImgRowModel>();
    if (row && n < row->itemModelArray.size()) picture->setModel(row->itemModelArray[n]);
    // Set or cleared each time: a reused cell must not keep another row's look.
    cellBgColorWithCell(*picture, row && row->radius == "1");
  } else if (auto goods = std::dynamic_pointer_cast<GoodsViewCollectionViewCell>(cell)) {
    goods->setModel(std::dynamic_pointer_cast<const GoodsViewModel>(entry.modelAt(n)), metrics);
  } else if (auto title = std::dynamic_pointer_cast<TitleImgCellBase>(cell)) {
    empty(*title);
    title->setModel(entry.as<TitleImgModel>());
    if (auto one = std::dynamic_pointer_cast<TitleImgCollectionViewCell>(cell)) one->setDelegate(page);
    if (auto two = std::dynamic_pointer_cast<TitleImg2CollectionViewCell>(cell)) two->setDelegate(page);
    if (auto three = std::dynamic_pointer_cast<TitleImg3CollectionViewCell>(cell)) three->setDelegate(page);
    title->drawNavigationView(metrics);
    cellBgColorWithCell(*title, true);
  } else if (auto list = std::dynamic_pointer_cast<ListLeftImgCollectionViewCell>(cell)) {
    empty(*list);
    list->setModel(std::dynamic_pointer_cast<const ListImgModel>(entry.modelAt(n)), metrics);
    cellBgColorWithCell(*list, true);
  } else if (auto goods3 = std::dynamic_pointer_cast<GoodsView3CollectionViewCell>(cell)) {
    empty(*goods3);
    goods3->setModel(std::dynamic_pointer_cast<const GoodsListImgModel>(entry.modelAt(n)), metrics);
    cellBgColorWithCell(*goods3, true);
  } else if (auto goods2 = std::dynamic_pointer_cast<GoodsView2CollectionViewCell>(cell)) {
    empty(*goods2);
    goods2->setModel(std::dynamic_pointer_cast<const GoodsListImgModel>(entry.modelAt(n)), metrics);
    cellBgColorWithCell(*goods2, true);
  } else if (auto two = std::dynamic_pointer_cast<TwoTextCollectionViewCell>(cell)) {
    empty(*two);
    two->setModel(std::dynamic_pointer_cast<const TwoTextModel>(entry.modelAt(n)), metrics);
    two->contentView()->setBackgroundColor(ui::Color::white());
  }
  return cell;
}

}  // namespace qvb
