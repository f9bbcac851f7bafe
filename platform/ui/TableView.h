#pragma once
// A headless table view: one column of rows in sections, asked of a data
// source, sized and selected through a delegate. Cells exist only for the
// rows inside the visible bounds; a cell that scrolls out (or every cell, on
// reloadData) goes to a pool per reuse identifier, and dequeueReusableCell
// hands it out again before making a new one. Separators are recorded, not
// drawn. Main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace qvb::ui {

class TableView;

struct IndexPath {
  std::int64_t section = 0;
  std::int64_t row = 0;
  bool operator==(const IndexPath&) const = default;
  auto operator<=>(const IndexPath&) const = default;
};

class TableViewCell : public View {
 public:
  TableViewCell();
  explicit TableViewCell(std::string reuseIdentifier);
  std::string className() const override { return "UITableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Holds the cell's content; it follows the cell's size.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // The platform's title label, made on first use inside the content view.
  Label& textLabel();

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated = false);

  const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset) { separatorInset_ = inset; }
  const EdgeInsets& layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }

  // Called before the table hands the cell out again.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;

 private:
  friend class TableView;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  bool selected_ = false;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 8, 8, 8};
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// Rows and cells; the table holds it weakly. A table without one has none.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual std::int64_t numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
  virtual std::int64_t tableViewNumberOfRowsInSection(TableView& tableView, std::int64_t section) = 0;
  // The cell for a row, usually dequeued; none leaves the row empty.
  virtual TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& tableView,
                                                          const IndexPath& indexPath) = 0;
};

// Sizes and selection; every member keeps the platform's default unless
// overridden. The table holds it weakly; it also hears the scroll events.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Negative: the table's rowHeight.
  virtual double tableViewHeightForRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
    return -1;
  }
  virtual void tableViewWillDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                        const IndexPath& /*indexPath*/) {}
  virtual void tableViewDidSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
  // Negative: the table's sectionHeaderHeight / sectionFooterHeight.
  virtual double tableViewHeightForHeaderInSection(TableView& /*tableView*/, std::int64_t /*section*/) {
    return -1;
  }
  virtual double tableViewHeightForFooterInSection(TableView& /*tableView*/, std::int64_t /*section*/) {
    return -1;
  }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };

class TableView : public ScrollView {
 public:
  using CellFactory = std::function<TableViewCellPtr(const std::string& reuseIdentifier)>;
  static constexpr double kDefaultRowHeight = 44;

  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(Rect frame, TableViewStyle style);
  std::string className() const override { return "UITableView"; }

  TableViewStyle style() const { return style_; }

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
  // Also the scroll view's delegate.
  void setTableDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

  // Cells of `identifier` are made by `factory` when the pool has none.
  void registerCellClass(const std::string& identifier, CellFactory factory);
  template <class Cell>
  void registerCellClass(const std::string& identifier) {
    registerCellClass(identifier, [](const std::string& id) { return std::make_shared<Cell>(id); });
  }
  // A pooled cell of the identifier (after prepareForReuse), or a new one
  // from its factory; none (and logged) for an unregistered identifier.
  TableViewCellPtr dequeueReusableCell(const std::string& identifier);
  TableViewCellPtr dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c) { separatorColor_ = c; }
  const EdgeInsets& separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& inset) { separatorInset_ = inset; }
  // The gaps before and after each section's rows. A plain table has none;
  // a grouped one sets its sections apart by kGroupedSectionGap each way.
  static constexpr double kGroupedSectionGap = 18;
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = std::max(0.0, h); }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h) { sectionFooterHeight_ = std::max(0.0, h); }

  // Above the first row and below the last; they scroll with the rows.
  const ViewPtr& tableHeaderView() const { return header_; }
  void setTableHeaderView(ViewPtr view);
  const ViewPtr& tableFooterView() const { return footer_; }
  void setTableFooterView(ViewPtr view);

  // Asks the data source again for everything; visible cells go to the pool.
  void reloadData();
  std::int64_t numberOfSections() const { return static_cast<std::int64_t>(rows_.size()); }
  std::int64_t numberOfRowsInSection(std::int64_t section) const;
  // In content coordinates; empty for a row that does not exist.
  Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
  // A section's header and footer gaps, in content coordinates; empty for a
  // section that does not exist.
  Rect rectForHeaderInSection(std::int64_t section) const;
  Rect rectForFooterInSection(std::int64_t section) const;
  // The cell on screen for a row, or none.
  TableViewCellPtr cellForRowAtIndexPath(const IndexPath& indexPath) const;
  std::vector<TableViewCellPtr> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // How many cells the table has made; reuse keeps it near the visible rows.
  std::size_t cellsMade() const { return cellsMade_; }
  // Separator lines between visible rows, in content coordinates.
  std::vector<Rect> separatorRects() const;

  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);

  // ---- Test driver: a finger taps a row ----
  // Selects it and tells the delegate, as the platform does; a row that
  // does not exist is ignored.
  void testSelectRow(const IndexPath& indexPath);

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange() override;

 private:
  void layoutContent();
  void tile();
  void recycle(const IndexPath& indexPath);
  bool exists(const IndexPath& indexPath) const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<TableViewCellPtr>> pool_;
  std::map<IndexPath, TableViewCellPtr> visible_;
  // Row heights per section, and where each section's first row starts.
  std::vector<std::vector<double>> rows_;
  std::vector<std::vector<double>> tops_;
  // Header and footer heights per section, and where each header starts.
  std::vector<std::pair<double, double>> gaps_;
  std::vector<double> sectionTops_;
  double rowHeight_ = kDefaultRowHeight;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb255(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  ViewPtr header_;
  ViewPtr footer_;
  std::optional<IndexPath> selected_;
  std::size_t cellsMade_ = 0;
  bool loaded_ = false;
  bool tiling_ = false;
};

}  // namespace qvb::ui
