/*
 * Turns the data source's counts and the delegate's heights into row positions, and keeps cells
 * only for rows in view. reloadData() collects heights into rows_ and gaps_, layoutContent() sums
 * them into tops and a content size, and tile() then matches visible_ to the bounds. Scrolling
 * needs tile() alone, while a layout pass also repeats layoutContent(), since the width may have
 * changed. Cells leaving view go to pool_ under their reuse identifier, where
 * dequeueReusableCell() finds them.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace qvb::ui {

// ---- TableViewCell ----

TableViewCell::TableViewCell() : TableViewCell(std::string()) {}

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<View>()) {
  addSubview(contentView_);
}

Label& TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    // The new label has no frame until layoutSubviews() gives it one.
    setNeedsLayout();
  }
  return *textLabel_;
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) { selected_ = selected; }

void TableViewCell::layoutSubviews() {
  contentView_->setFrame({{0, 0}, bounds().size});
  // Leaves 15 points at each side: a cell 320 wide gives a label 290 wide, and one narrower than
  // 30 gives zero width, not a negative one.
  if (textLabel_) textLabel_->setFrame({15, 0, std::max(0.0, bounds().width() - 30), bounds().height()});
}

// ---- TableView ----

TableView::TableView(TableViewStyle style) : TableView(Rect{}, style) {}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  if (style_ == TableViewStyle::Grouped) sectionHeaderHeight_ = sectionFooterHeight_ = kGroupedSectionGap;
}

void TableView::setTableDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
  tableDelegate_ = delegate;
  setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
}

void TableView::registerCellClass(const std::string& identifier, CellFactory factory) {
  factories_[identifier] = std::move(factory);
}

// The most recently pooled cell goes out first, deselected before prepareForReuse() so that an
// override sees a cleared selection. The factory runs only when the pool is empty.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier) {
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    TableViewCellPtr cell = std::move(pool.back());
    pool.pop_back();
    cell->setSelected(false);
    cell->prepareForReuse();
    return cell;
  }
  auto it = factories_.find(identifier);
  if (it == factories_.end() || !it->second) {
    fnd::log("table view: no cell class registered for \"" + identifier + "\"");
    return nullptr;
  }
  TableViewCellPtr cell = it->second(identifier);
  if (!cell) return nullptr;
  // The pool is keyed by the cell's own identifier, so it must match the one asked for, even if
  // the factory gave the cell another; otherwise the cell would return to the wrong pool.
  cell->reuseIdentifier_ = identifier;
  ++cellsMade_;
  return cell;
}

TableViewCellPtr TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath) {
  TableViewCellPtr cell = dequeueReusableCell(identifier);
  if (cell) {
    Rect r = rectForRowAtIndexPath(indexPath);
    if (r.height() > 0 || r.width() > 0) cell->setFrame(r);
  }
  return cell;
}

// Heights are read from here only in reloadData(), so a new value takes effect at the next reload.
// A negative one counts as zero there.
void TableView::setRowHeight(double h) {
  if (std::isnan(h)) return;
  rowHeight_ = h;
}

void TableView::setTableHeaderView(ViewPtr view) {
  if (header_) header_->removeFromSuperview();
  header_ = std::move(view);
  if (header_) addSubview(header_);
  layoutContent();
}

void TableView::setTableFooterView(ViewPtr view) {
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(view);
  if (footer_) addSubview(footer_);
  layoutContent();
}

void TableView::reloadData() {
  // Set before any callback, so a layout pass started by one does not begin another first load.
  loaded_ = true;
  for (auto& [path, cell] : visible_) {
    cell->removeFromSuperview();
    pool_[cell->reuseIdentifier()].push_back(cell);
  }
  visible_.clear();
  selected_.reset();
  rows_.clear();
  gaps_.clear();
  auto source = dataSource();
  auto delegate = tableDelegate();
  std::int64_t sections = source ? std::max<std::int64_t>(0, source->numberOfSectionsInTableView(*this)) : 0;
  for (std::int64_t s = 0; s < sections; ++s) {
    std::int64_t n = std::max<std::int64_t>(0, source->tableViewNumberOfRowsInSection(*this, s));
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(n));
    for (std::int64_t r = 0; r < n; ++r) {
      double h = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, {s, r}) : -1;
      // Written as a negated test so that NaN also falls back to the default, as a negative does.
      // Zero is kept as a real height.
      if (!(h >= 0)) h = rowHeight_;
      heights.push_back(std::max(0.0, h));
    }
    rows_.push_back(std::move(heights));
    double header = delegate ? delegate->tableViewHeightForHeaderInSection(*this, s) : -1;
    double footer = delegate ? delegate->tableViewHeightForFooterInSection(*this, s) : -1;
    if (!(header >= 0)) header = sectionHeaderHeight_;
    if (!(footer >= 0)) footer = sectionFooterHeight_;
    gaps_.emplace_back(header, footer);
  }
  // Must precede tile(), which reads the positions computed here.
  layoutContent();
  tile();
}

// Walks down the content adding up heights. With a 50-point table header, one section with gaps of
// 18 and two rows of 44, the section starts at 50, the rows at 68 and 112, and the content is 174
// high.
void TableView::layoutContent() {
  double y = header_ ? header_->height() : 0;
  if (header_) header_->setFrame({0, 0, bounds().width(), header_->height()});
  tops_.clear();
  sectionTops_.clear();
  for (std::size_t s = 0; s < rows_.size(); ++s) {
    const auto& section = rows_[s];
    sectionTops_.push_back(y);
    y += gaps_[s].first;
    std::vector<double> tops;
    tops.reserve(section.size());
    for (double h : section) {
      tops.push_back(y);
      y += h;
    }
    tops_.push_back(std::move(tops));
    y += gaps_[s].second;
  }
  if (footer_) {
    footer_->setFrame({0, y, bounds().width(), footer_->height()});
    y += footer_->height();
  }
  setContentSize({bounds().width(), y});
}

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<std::int64_t>(rows_[static_cast<std::size_t>(section)].size());
}

// A bad section counts as having no rows, so this one test covers both indexes.
bool TableView::exists(const IndexPath& p) const {
  return p.row >= 0 && p.row < numberOfRowsInSection(p.section);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const {
  if (!exists(p) || tops_.size() != rows_.size()) return {};
  auto s = static_cast<std::size_t>(p.section);
  auto r = static_cast<std::size_t>(p.row);
  return {0, tops_[s][r], bounds().width(), rows_[s][r]};
}

Rect TableView::rectForHeaderInSection(std::int64_t section) const {
  if (section < 0 || section >= numberOfSections() || sectionTops_.size() != rows_.size()) return {};
  auto s = static_cast<std::size_t>(section);
  return {0, sectionTops_[s], bounds().width(), gaps_[s].first};
}

Rect TableView::rectForFooterInSection(std::int64_t section) const {
  if (section < 0 || section >= numberOfSections() || sectionTops_.size() != rows_.size()) return {};
  auto s = static_cast<std::size_t>(section);
  double rows = 0;
  for (double h : rows_[s]) rows += h;
  return {0, sectionTops_[s] + gaps_[s].first + rows, bounds().width(), gaps_[s].second};
}

TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& p) const {
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second;
}

// The map is ordered by section, then row, so cells come out from top to bottom.
std::vector<TableViewCellPtr> TableView::visibleCells() const {
  std::vector<TableViewCellPtr> out;
  for (const auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (const auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

// Each line fills the last half point of its row. A row at 68, 44 high and 320 wide, with a left
// inset of 15, gives x 15, y 111.5, width 305. The inset is the cell's own, which the delegate may
// change in tableViewWillDisplayCell().
std::vector<Rect> TableView::separatorRects() const {
  std::vector<Rect> out;
  if (separatorStyle_ == TableViewCellSeparatorStyle::None) return out;
  for (const auto& [path, cell] : visible_) {
    Rect r = rectForRowAtIndexPath(path);
    const EdgeInsets& in = cell->separatorInset();
    out.push_back({in.left, r.maxY() - 0.5, std::max(0.0, r.width() - in.left - in.right), 0.5});
  }
  return out;
}

void TableView::recycle(const IndexPath& p) {
  auto it = visible_.find(p);
  if (it == visible_.end()) return;
  it->second->removeFromSuperview();
  pool_[it->second->reuseIdentifier()].push_back(it->second);
  visible_.erase(it);
}

// Keeps one cell for each row that meets the visible bounds.
void TableView::tile() {
  // Callbacks below can scroll the table or reload it, which leads back here; a nested run would
  // change visible_ under the loops.
  if (tiling_) return;
  tiling_ = true;
  Rect visible = bounds();
  // Touching edges do not count: with 100 to 500 visible, a row from 56 to 100 is out. A
  // zero-height row can never overlap, so it counts by its top instead: in at 100, out at 500.
  auto meets = [&visible](const Rect& r) {
    return r.height() > 0 ? r.minY() < visible.maxY() && r.maxY() > visible.minY()
                          : r.minY() >= visible.minY() && r.minY() < visible.maxY();
  };
  // Collected first, because recycle() erases from the map being walked. Recycling before the loop
  // below lets the data source dequeue these same cells for the rows coming in.
  std::vector<IndexPath> gone;
  for (const auto& [path, cell] : visible_)
    if (!exists(path) || !meets(rectForRowAtIndexPath(path))) gone.push_back(path);
  for (const auto& p : gone) recycle(p);

  auto source = dataSource();
  auto delegate = tableDelegate();
  for (std::int64_t s = 0; source && s < numberOfSections(); ++s) {
    for (std::int64_t r = 0; r < numberOfRowsInSection(s); ++r) {
      IndexPath p{s, r};
      Rect rect = rectForRowAtIndexPath(p);
      if (!meets(rect)) continue;
      auto it = visible_.find(p);
      if (it != visible_.end()) {
        it->second->setFrame(rect);
        continue;
      }
      TableViewCellPtr cell = source->tableViewCellForRowAtIndexPath(*this, p);
      // The row stays out of visible_, so the data source is asked for it again on the next pass.
      if (!cell) continue;
      cell->setFrame(rect);
      cell->setSeparatorInset(separatorInset_);
      // Selection is stored by path, so a row selected off screen shows it once its cell appears.
      // Frame, inset and selection are set before the delegate call, which can therefore override
      // them.
      cell->setSelected(selected_ == p);
      if (delegate) delegate->tableViewWillDisplayCell(*this, *cell, p);
      // Below the header and footer, which are added first.
      insertSubview(cell, 0);
      visible_[p] = cell;
    }
  }
  tiling_ = false;
}

// Does not tell the delegate; testSelectRow() adds that for a tap.
void TableView::selectRowAtIndexPath(const IndexPath& p, bool animated) {
  if (!exists(p)) return;
  if (selected_ && *selected_ != p)
    if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected(false, animated);
  selected_ = p;
  if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(true, animated);
}

// Clears the cell's look even if another row is the recorded selection, which then stays.
void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated) {
  if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(false, animated);
  if (selected_ == p) selected_.reset();
}

void TableView::testSelectRow(const IndexPath& p) {
  if (!exists(p)) return;
  selectRowAtIndexPath(p);
  if (auto delegate = tableDelegate()) delegate->tableViewDidSelectRowAtIndexPath(*this, p);
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The first layout pass does the first load; setting a data source alone asks it nothing.
  if (!loaded_) return reloadData();
  layoutContent();
  tile();
}

void TableView::contentOffsetDidChange() {
  if (loaded_) tile();
}

}  // namespace qvb::ui
