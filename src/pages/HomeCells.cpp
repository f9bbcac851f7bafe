/*
 * Turns layout entries into collection view items: it registers the cell classes, gives each
 * item's size, and dequeues and fills its cell. The row kind picks the size and the reuse
 * identifier; after that, the class of the dequeued cell decides how it is filled. Registration
 * must therefore come before the first homeCell call, under the same names. Cells that build their
 * views anew are emptied, given their model and any delegate, and then drawn.
 */
#include "pages/HomeCells.h"

#include <string>

#include "pages/GoodsCells.h"
#include "pages/MainViewController.h"
#include "pages/PictureCells.h"
#include "pages/TitleImgCells.h"

namespace qvb {

namespace {

// Row kind → reuse identifier.
const std::string& identifierFor(RowKind kind) {
  // The position in this table is the numeric value of the kind, so it must follow the order of
  // RowKind. RowKind::Other has no name here, and homeCell returns before asking for one.
  static const std::string identifiers[] = {
      "PageScrollCollectionViewCell", "NavigationCollectionViewCell", "GoodsViewCollectionViewCell",
      "FourMapCollectionViewCell",    "ThreeMapCollectionViewCell",   "ListLeftImgCollectionViewCell",
      "TitleImgCollectionViewCell",   "TitleImg2CollectionViewCell",  "TitleImg3CollectionViewCell",
      "GoodsView2CollectionViewCell", "GoodsView3CollectionViewCell", "ImgRowCollectionViewCell",
      "TwoTextCollectionViewCell"};
  return identifiers[static_cast<std::size_t>(kind)];
}

}  // namespace

// Each name must match an entry in identifierFor's table; a new cell class needs a line in both
// places and a branch in homeCell.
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

// Writes every property in both cases, so switching a cell from card to plain undoes the rounding
// and clipping. Clipping keeps the content within the rounded corners.
void cellBgColorWithCell(ui::CollectionViewCell& cell, bool card) {
  cell.contentView()->setBackgroundColor(card ? ui::Color::white() : ui::Color::clear());
  cell.contentView()->setCornerRadius(card ? 10 : 0);
  cell.setCornerRadius(card ? 10 : 0);
  cell.contentView()->setClipsToBounds(card);
}

// Sizes that depend on a model become zero when the entry doesn't hold a model of the expected
// type; the fixed ones need only the metrics.
ui::Size homeItemSize(const LayoutBlockEntry& entry, std::size_t item, const LayoutMetrics& m) {
  const double W = m.width;
  switch (entry.kind) {
    case RowKind::PageScroll:
      if (auto banner = entry.as<PageScrollModel>()) return {W, m.sH(banner->height)};
      return {};
    case RowKind::Navigation: {
      // Navigation items carry their own size, so the model is looked up per item, not once per
      // entry.
      auto nav = std::dynamic_pointer_cast<const NavigationModel>(entry.modelAt(item));
      return nav ? ui::Size{nav->itemWidth, nav->itemHeight} : ui::Size{};
    }
    case RowKind::GoodsView:
      return {W, m.sH(100)};
    case RowKind::FourMap:
    case RowKind::ThreeMap:
      return {W - m.sW(10), m.sH(200)};
    case RowKind::ListImg:
      return {W - m.sW(10), m.sH(130)};
    case RowKind::TitleImg1:
    case RowKind::TitleImg2:
      // At width 375 and scale 1 this is 345 / 2 + 80 = 252.5 high; the three-part kind below gets
      // 335 / 3 + 80, about 191.7.
      return {W - m.sW(10), (W - m.sW(30)) / 2 + m.sH(80)};
    case RowKind::TitleImg3:
      return {W - m.sW(10), (W - m.sW(40)) / 3 + m.sH(80)};
    case RowKind::GoodsListImg1:
      return {W - m.sW(10), m.sH(160)};
    // Two to a row on a 320-point screen too.
    case RowKind::GoodsListImg2:
      // At width 375 with sW(10) = 10, both terms give 177.5. When sW(10) is smaller, the second
      // wins: width 320 with sW(10) = 8 gives 152 against 151, and the smaller one leaves 10
      // points plus the scaled gap between two items.
      return {std::min(W / 2 - m.sW(10), (W - 10 - m.sW(10)) / 2), m.sH(310)};
    case RowKind::ImgRow:
      if (auto row = entry.as<ImgRowModel>()) return {row->width, row->height};
      return {};
    case RowKind::TwoText:
      if (auto two = entry.as<TwoTextModel>()) return {W, two->lineH};
      return {};
    case RowKind::Other:
      break;
  }
  return {};
}

namespace {
void empty(ui::CollectionViewCell& cell) {
  // The list is read again on each pass because every removal shortens it; an iterator kept across
  // removals could become invalid.
  while (!cell.contentView()->subviews().empty())
    cell.contentView()->subviews().back()->removeFromSuperview();
}
}  // namespace

ui::CollectionViewCellPtr homeCell(ui::CollectionView& collectionView, const LayoutBlockEntry& entry,
                                   const ui::IndexPath& indexPath,
                                   const std::shared_ptr<MainViewController>& page,
                                   const LayoutMetrics& metrics) {
  // The result is null for a kind without a cell and when nothing could be dequeued, so the caller
  // has to handle null.
  if (entry.kind == RowKind::Other) return nullptr;
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifierFor(entry.kind), indexPath);
  if (!cell) return nullptr;
  const auto n = static_cast<std::size_t>(indexPath.row);
  if (auto banner = std::dynamic_pointer_cast<PageScrollCollectionViewCell>(cell)) {
    banner->setModel(entry.as<PageScrollModel>(), metrics);
    banner->setDelegate(page);
  } else if (auto nav = std::dynamic_pointer_cast<NavigationCollectionViewCell>(cell)) {
    empty(*nav);
    // The model goes in before the draw call, which receives only the metrics; the map and title
    // branches below keep the same order.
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
    // One entry holds the whole row of pictures, and n picks this cell's. The range test guards
    // the index, while the card look is set whether or not a picture was found.
    if (row && n < row->itemModelArray.size()) picture->setModel(row->itemModelArray[n]);
    // Set or cleared each time: a reused cell must not keep another row's look.
    cellBgColorWithCell(*picture, row && row->radius == "1");
  } else if (auto goods = std::dynamic_pointer_cast<GoodsViewCollectionViewCell>(cell)) {
    // Not emptied first: this cell adds its three views once, in its constructor, and emptying it
    // would remove them for good.
    goods->setModel(std::dynamic_pointer_cast<const GoodsViewModel>(entry.modelAt(n)), metrics);
  } else if (auto title = std::dynamic_pointer_cast<TitleImgCellBase>(cell)) {
    empty(*title);
    title->setModel(entry.as<TitleImgModel>());
    // The shared base covers all three title cells for the model and drawing, but the delegate is
    // set through the concrete class, so exactly one of these casts is meant to match.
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
    // This class derives from GoodsView2CollectionViewCell, so it must be tested first. setModel
    // isn't virtual: caught by the branch below, the cell would be drawn with its picture at the
    // side.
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
    // Plain white without the card's corners. Cells are reused by identifier, and no branch here
    // gives this class a card look that would need clearing.
    two->contentView()->setBackgroundColor(ui::Color::white());
  }
  return cell;
}

}  // namespace qvb
