/*
 * Lays out sections of items as a vertical flow and keeps views just for what is on screen.
 * reloadData() asks the data source for counts and the delegate for sizes, and layoutSection()
 * turns them into frames in content coordinates, each section starting where the one before ended.
 * tile() compares those frames with the scroll position, returns views that have left to the pools
 * and asks the data source for the missing ones, which it normally gets by dequeuing from the same
 * pools. Scrolling just tiles; a first layout or a new width reloads.
 */
#include "ui/CollectionView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Log.h"

namespace qvb::ui {

namespace {

// Spare width below this is rounding, not room.
constexpr double kRounding = 0.5;

// Rounds to two decimals and drops trailing zeros for the trace: 33.333 gives "33.33" and 40 gives
// "40".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100);
  return buf;
}

std::string traceRect(const Rect& r) {
  return num(r.minX()) + "," + num(r.minY()) + " " + num(r.width()) + "x" + num(r.height());
}

// Negative, infinite and NaN sizes become 0 here, since one of them would spoil the position of
// everything laid out after it.
double finiteOrZero(double v, const char* what) {
  if (std::isfinite(v) && v >= 0) return v;
  fnd::log(std::string("collection view: ") + what + " " + num(v) + " laid out as 0");
  return 0;
}

// Touching the top edge counts, touching the bottom does not: with 100 to 500 visible, an item
// from 60 to 100 meets it and one from 500 to 540 does not.
bool meets(const Rect& r, double top, double bottom) { return r.maxY() >= top && r.minY() < bottom; }

}  // namespace

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>()) {
  addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() { contentView_->setFrame({{0, 0}, bounds().size}); }

CollectionView::CollectionView(CollectionViewFlowLayout layout) : layout_(layout) {}

CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {}

// The one object serves both roles: it answers the layout questions and, as the scroll view's
// delegate, hears of scrolling.
void CollectionView::setCollectionDelegate(
    const std::shared_ptr<CollectionViewDelegateFlowLayout>& delegate) {
  delegate_ = delegate;
  setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
}

void CollectionView::registerCellClass(const std::string& identifier, CellFactory factory) {
  cellFactories_[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryViewClass(const std::string& kind, const std::string& identifier,
                                                    ViewFactory factory) {
  // Kind and identifier together form the key, so the same identifier can be registered under two
  // kinds. Dequeuing must build the key the same way.
  viewFactories_[kind + "/" + identifier] = std::move(factory);
}

CollectionViewCellPtr CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                             const IndexPath& indexPath) {
  CollectionViewCellPtr cell;
  if (auto& pool = cellPool_[identifier]; !pool.empty()) {
    cell = std::move(pool.back());
    pool.pop_back();
    // Just a pooled cell is told to prepare; one fresh from the factory has no earlier content to
    // shed.
    cell->prepareForReuse();
  } else {
    auto it = cellFactories_.find(identifier);
    if (it == cellFactories_.end() || !it->second) {
      fnd::log("collection view: no cell class registered for \"" + identifier + "\"");
      return nullptr;
    }
    cell = it->second();
    if (!cell) return nullptr;
    // The identifier stays with the cell because tile() and reloadData() use it to find the pool
    // the cell goes back to.
    cell->reuseIdentifier_ = identifier;
    ++cellsMade_;
  }
  // Sized before it is returned, so the data source can fill the cell at its final size. A path
  // outside the current layout leaves the frame alone.
  if (exists(indexPath)) cell->setFrame(frameForItemAtIndexPath(indexPath));
  return cell;
}

CollectionReusableViewPtr CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath& indexPath) {
  const std::string key = kind + "/" + identifier;
  CollectionReusableViewPtr view;
  if (auto& pool = viewPool_[key]; !pool.empty()) {
    view = std::move(pool.back());
    pool.pop_back();
    view->prepareForReuse();
  } else {
    auto it = viewFactories_.find(key);
    if (it == viewFactories_.end() || !it->second) {
      fnd::log("collection view: no view class registered for \"" + identifier + "\"");
      return nullptr;
    }
    view = it->second();
    if (!view) return nullptr;
    // Holds the whole key, not the bare identifier, because the view's pool is looked up by it
    // later.
    view->reuseIdentifier_ = key;
  }
  view->setFrame(frameForHeaderInSection(indexPath.section));
  return view;
}

// Lines take what fits with the minimum gap; every line but the section's
// last spreads its spare width between its items; a lone item is centred
// unless it ends a section of several lines. Items sit centred in their line.
CollectionView::Section CollectionView::layoutSection(std::int64_t s, double top,
                                                      const std::vector<Size>& sizes) const {
  auto delegate = collectionDelegate();
  // The delegate's methods take a view that is not const, though this method changes nothing
  // itself.
  auto* self = const_cast<CollectionView*>(this);
  EdgeInsets inset = layout_.sectionInset;
  double lineGap = layout_.minimumLineSpacing, itemGap = layout_.minimumInteritemSpacing;
  Size header = layout_.headerReferenceSize;
  // The delegate overrides the layout's values one by one: an empty optional or a negative gap
  // leaves the layout's own in place.
  if (delegate) {
    if (auto i = delegate->collectionViewInsetForSectionAtIndex(*self, s)) inset = *i;
    if (double g = delegate->collectionViewMinimumLineSpacingForSectionAtIndex(*self, s); g >= 0) lineGap = g;
    if (double g = delegate->collectionViewMinimumInteritemSpacingForSectionAtIndex(*self, s); g >= 0)
      itemGap = g;
    if (auto h = delegate->collectionViewReferenceSizeForHeaderInSection(*self, s)) header = *h;
  }
  const double width = bounds().width();
  Section out;
  double headerHeight = finiteOrZero(header.height, "header height");
  // A header without height also gets no width, and tile() makes no view for it.
  out.header = {0, top, headerHeight > 0 ? width : 0, headerHeight};
  double y = top + headerHeight + inset.top;
  const double avail = width - inset.left - inset.right;

  // Lines as [first, end) ranges.
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  // Fills lines greedily. The first item is taken even when wider than the line, so the loop moves
  // on. With 300 available and a gap of 10, three items of 93.4 need 300.2 and still fit thanks to
  // the rounding allowance; three of 95 need 305, so the third starts a new line.
  for (std::size_t i = 0; i < sizes.size();) {
    std::size_t end = i + 1;
    double used = sizes[i].width;
    while (end < sizes.size() && used + itemGap + sizes[end].width <= avail + kRounding) {
      used += itemGap + sizes[end].width;
      ++end;
    }
    lines.emplace_back(i, end);
    i = end;
  }
  out.items.resize(sizes.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    auto [first, end] = lines[l];
    const std::size_t n = end - first;
    const bool last = l + 1 == lines.size();
    double used = 0, lineHeight = 0;
    for (std::size_t i = first; i < end; ++i) {
      used += sizes[i].width;
      lineHeight = std::max(lineHeight, sizes[i].height);
    }
    double x = inset.left, gap = itemGap;
    // With 300 available, a lone item 100 wide starts 100 past the left inset when it is the
    // section's single line, but at the inset itself when it ends several lines.
    if (n == 1 && !(last && lines.size() > 1)) {
      x = inset.left + (avail - used) / 2;
    } else if (n > 1 && !last) {
      // Two items of 100 in 300 get a gap of 100. A line that fitted by the rounding allowance
      // ends up slightly under the minimum gap instead of running over.
      gap = (avail - used) / static_cast<double>(n - 1);
    }
    for (std::size_t i = first; i < end; ++i) {
      // Beside an item 60 high, one of 40 sits 10 lower than the line's top.
      out.items[i] = {x, y + (lineHeight - sizes[i].height) / 2, sizes[i].width, sizes[i].height};
      x += sizes[i].width + gap;
    }
    y += lineHeight + (last ? 0 : lineGap);
  }
  // A section without items has no lines but still takes up its header and both vertical insets.
  y += inset.bottom;
  out.end = y;
  return out;
}

void CollectionView::reloadData() {
  // Set before anything else, so a layoutSubviews() that runs during the reload at the same width
  // tiles instead of reloading again.
  loaded_ = true;
  laidOutWidth_ = bounds().width();
  // All views go back to the pools, even those still on screen, because the data behind them may
  // have changed; tile() can then reuse them straight away.
  for (auto& [path, cell] : visible_) {
    cell->removeFromSuperview();
    cellPool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  for (auto& [s, view] : headers_) {
    view->removeFromSuperview();
    viewPool_[view->reuseIdentifier()].push_back(view);
  }
  headers_.clear();
  sections_.clear();
  auto source = dataSource();
  auto delegate = collectionDelegate();
  // Without a data source the count is 0, so the loop below does not run and never touches the
  // null pointer.
  std::int64_t count =
      source ? std::max<std::int64_t>(0, source->numberOfSectionsInCollectionView(*this)) : 0;
  fnd::trace("collection reload sections=" + std::to_string(count));
  double y = 0;
  for (std::int64_t s = 0; s < count; ++s) {
    std::int64_t n = std::max<std::int64_t>(0, source->collectionViewNumberOfItemsInSection(*this, s));
    std::vector<Size> sizes;
    sizes.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
      Size size = layout_.itemSize;
      if (delegate)
        if (auto given = delegate->collectionViewSizeForItemAtIndexPath(*this, {s, i})) size = *given;
      sizes.push_back({finiteOrZero(size.width, "item width"), finiteOrZero(size.height, "item height")});
    }
    sections_.push_back(layoutSection(s, y, sizes));
    // The sizes are kept so that insertItemsAtIndexPaths() can lay the section out again without
    // asking the delegate about the old items.
    sections_.back().sizes = std::move(sizes);
    y = sections_.back().end;
    const Section& sec = sections_.back();
    fnd::trace("collection section " + std::to_string(s) + " items=" + std::to_string(n) +
               (sec.items.empty() ? std::string() : " first=" + traceRect(sec.items.front())));
  }
  // The content size is set before tiling, so the scroll view knows the new height when cells are
  // placed.
  setContentSize({bounds().width(), y});
  tile();
}

// Handles plain appends without rebuilding the cells on screen and falls back to a full reload for
// the rest. An append leaves existing index paths unchanged, so the keys of the visible cells stay
// right. With 5 items before, rows 6 and 5 with a new count of 7 pass; row 3 reloads.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  auto source = dataSource();
  if (!loaded_ || !source || source->numberOfSectionsInCollectionView(*this) != numberOfSections())
    return reloadData();
  std::map<std::int64_t, std::vector<std::int64_t>> added;
  for (const auto& p : indexPaths) {
    if (p.section < 0 || p.section >= numberOfSections()) return reloadData();
    added[p.section].push_back(p.row);
  }
  auto delegate = collectionDelegate();
  for (auto& [s, rows] : added) {
    // Sorted so that the rows can be compared with the expected run whatever order they came in; a
    // duplicate such as 5, 5 breaks the run and reloads.
    std::sort(rows.begin(), rows.end());
    const auto had = static_cast<std::int64_t>(sections_[static_cast<std::size_t>(s)].items.size());
    const std::int64_t now = source->collectionViewNumberOfItemsInSection(*this, s);
    // Only appends, each once, that make up the new count.
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (rows[k] != had + static_cast<std::int64_t>(k)) return reloadData();
    if (now != had + static_cast<std::int64_t>(rows.size())) return reloadData();
  }
  double y = 0;
  for (std::int64_t s = 0; s < numberOfSections(); ++s) {
    Section& sec = sections_[static_cast<std::size_t>(s)];
    // Moved out because the section is replaced below by a layout that carries no sizes; they are
    // put back afterwards.
    std::vector<Size> sizes = std::move(sec.sizes);
    if (auto it = added.find(s); it != added.end()) {
      for (std::int64_t i : it->second) {
        Size size = layout_.itemSize;
        if (delegate)
          if (auto given = delegate->collectionViewSizeForItemAtIndexPath(*this, {s, i})) size = *given;
        sizes.push_back({finiteOrZero(size.width, "item width"), finiteOrZero(size.height, "item height")});
      }
      fnd::trace("collection insert " + std::to_string(s) + " items=" + std::to_string(it->second.size()));
    }
    // All sections are laid out again: an append can turn the old last line into a spread one, and
    // growth pushes the later sections down.
    sec = layoutSection(s, y, sizes);
    sec.sizes = std::move(sizes);
    y = sec.end;
  }
  setContentSize({bounds().width(), y});
  // Cells on screen keep their items; their places may have moved.
  for (auto& [path, cell] : visible_)
    if (exists(path)) cell->setFrame(frameForItemAtIndexPath(path));
  tile();
}

std::int64_t CollectionView::numberOfItemsInSection(std::int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(section)].items.size());
}

// Guards the unchecked indexing in frameForItemAtIndexPath(). A section out of range counts 0
// items, so no row in it exists.
bool CollectionView::exists(const IndexPath& p) const {
  return p.row >= 0 && p.row < numberOfItemsInSection(p.section);
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& p) const {
  if (!exists(p)) return {};
  return sections_[static_cast<std::size_t>(p.section)].items[static_cast<std::size_t>(p.row)];
}

Rect CollectionView::frameForHeaderInSection(std::int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  return sections_[static_cast<std::size_t>(section)].header;
}

// Null for an item that is off screen, even if it exists.
CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> out;
  for (const auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() const {
  std::vector<CollectionViewCellPtr> out;
  for (const auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

CollectionReusableViewPtr CollectionView::headerInSection(std::int64_t section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

// Keeps one cell per item, and one header per header, that meets the visible
// bounds; the rest go to the pools.
void CollectionView::tile() {
  // Calls made below to the data source or to add subviews may lead back here; a nested pass would
  // change the maps while this one walks them.
  if (tiling_) return;
  tiling_ = true;
  const double top = contentOffset().y, bottom = top + bounds().height();
  // Views that have left are pooled before new ones are asked for, so a scroll can reuse them in
  // the same pass.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (exists(it->first) && meets(frameForItemAtIndexPath(it->first), top, bottom)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    cellPool_[it->second->reuseIdentifier()].push_back(it->second);
    it = visible_.erase(it);
  }
  for (auto it = headers_.begin(); it != headers_.end();) {
    Rect h = frameForHeaderInSection(it->first);
    if (h.height() > 0 && meets(h, top, bottom)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    viewPool_[it->second->reuseIdentifier()].push_back(it->second);
    it = headers_.erase(it);
  }
  auto source = dataSource();
  for (std::int64_t s = 0; source && s < numberOfSections(); ++s) {
    const Section& sec = sections_[static_cast<std::size_t>(s)];
    if (sec.header.height() > 0 && meets(sec.header, top, bottom) && !headers_.count(s)) {
      if (auto view = source->collectionViewViewForSupplementaryElementOfKind(
              *this, kCollectionElementKindSectionHeader, {s, 0})) {
        view->setFrame(sec.header);
        addSubview(view);
        headers_[s] = view;
      }
    }
    for (std::size_t i = 0; i < sec.items.size(); ++i) {
      // Items lie top to bottom within a section.
      if (sec.items[i].minY() >= bottom) break;
      IndexPath p{s, static_cast<std::int64_t>(i)};
      if (!meets(sec.items[i], top, bottom) || visible_.count(p)) continue;
      CollectionViewCellPtr cell = source->collectionViewCellForItemAtIndexPath(*this, p);
      // An item whose cell is null stays blank and is asked for again at the next pass.
      if (!cell) continue;
      cell->setFrame(sec.items[i]);
      // Index 0 puts cells beneath the headers, which are added at the end.
      insertSubview(cell, 0);
      visible_[p] = cell;
      fnd::trace("collection cell " + std::to_string(s) + "." + std::to_string(i) + " " +
                 cell->reuseIdentifier() + " " + traceRect(sec.items[i]));
    }
  }
  tiling_ = false;
}

// Goes straight to the delegate, so the item need not be on screen.
void CollectionView::testSelectItem(const IndexPath& p) {
  if (!exists(p)) return;
  if (auto delegate = collectionDelegate()) delegate->collectionViewDidSelectItemAtIndexPath(*this, p);
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // Line breaks depend on the width, so a new width needs a fresh layout; a new height merely
  // changes which items are visible.
  if (!loaded_ || bounds().width() != laidOutWidth_) return reloadData();
  tile();
}

void CollectionView::contentOffsetDidChange() {
  // Before the first load there are no sections to tile; layoutSubviews() does that load.
  if (loaded_) tile();
}

}  // namespace qvb::ui
