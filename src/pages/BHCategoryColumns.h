#pragma once
// The classification page's two columns. The left one lists the categories
// fetched from "nativeLinkageApiUrl" and highlights the selected one; every
// applied reply selects row 0 again. The right one shows the selected
// category's items as squares, (W − 101) / eachLineNum wide, page by page
// from the category's "link" with the page number in
// "nativeLinkageApiParam", with a paging footer. Each keeps its last reply
// in a Documents file for a failed fetch; the item file records the address
// it answered, and a failed first page shows it only for that address. Only
// the newest item fetch's reply applies; a failed later page adds nothing
// and steps the page back. Neither column knows the other. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/CollectionView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressHUD.h"
#include "ui/RefreshAutoFooter.h"
#include "ui/TableView.h"

namespace qvb {

class BHCategoryLeftTableViewCell : public ui::TableViewCell {
 public:
  explicit BHCategoryLeftTableViewCell(std::string reuseIdentifier);
  std::string className() const override { return "BHCategoryLeftTableViewCell"; }
  // A cell reused from `table`, or a new one.
  static std::shared_ptr<BHCategoryLeftTableViewCell> cellWithTableView(ui::TableView& table);

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& leftLine() const { return leftLine_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> leftLine_;
};

class BHCategoryLeftTabelView : public ui::TableView,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  struct Passkey {};

 public:
  using CellSelectedBlock = std::function<void(const ui::IndexPath&)>;

  // initWithFrame:style: its own data source and delegate.
  static std::shared_ptr<BHCategoryLeftTabelView> make(ui::Rect frame, ui::TableViewStyle style);
  BHCategoryLeftTabelView(Passkey, ui::Rect frame, ui::TableViewStyle style);
  std::string className() const override { return "BHCategoryLeftTabelView"; }

  void setCellSelectedBlock(CellSelectedBlock block) { block_ = std::move(block); }
  std::int64_t selectedRow() const { return selectedRow_; }
  void setSelectedRow(std::int64_t row);
  // The categories: objects only, in reply order.
  const std::vector<fnd::Value>& dataArray() const { return dataArray_; }

  // Fetches the categories and applies them (the kept copy on failure).
  void getDataListApiUrl1();
  void updateDataWithDic(const fnd::Value& dic);

  std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  CellSelectedBlock block_;
  std::int64_t selectedRow_ = 0;
  std::vector<fnd::Value> dataArray_;
  std::uint64_t fetch_ = 0;
};

class BHCategoryRightCollectionCell : public ui::CollectionViewCell {
 public:
  BHCategoryRightCollectionCell();
  std::string className() const override { return "BHCategoryRightCollectionCell"; }
  // Lays the cell out for a side of `side` from `item` alone, so a reused
  // cell keeps nothing of the item it showed before.
  void setItem(const fnd::Value& item, double side, double scaleW);

  const std::shared_ptr<ui::ImageView>& goodImageView() const { return goodImageView_; }
  const std::shared_ptr<ui::Label>& goodNameLabel() const { return goodNameLabel_; }

 private:
  std::shared_ptr<ui::ImageView> goodImageView_;
  std::shared_ptr<ui::Label> goodNameLabel_;
};

class BHCategoryRightCollectionView : public ui::CollectionView,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegateFlowLayout {
  struct Passkey {};

 public:
  // initWithFrame:collectionViewLayout: its own data source and delegate.
  static std::shared_ptr<BHCategoryRightCollectionView> make(ui::Rect frame,
                                                             ui::CollectionViewFlowLayout layout);
  BHCategoryRightCollectionView(Passkey, ui::Rect frame, ui::CollectionViewFlowLayout layout);
  std::string className() const override { return "BHCategoryRightCollectionView"; }

  void setFootRefresh();
  // Points the column at another category (or none): empties it at once,
  // drops any reply still out, and fetches page 1 of `url`.
  void showCategory(const std::string& url);
  // The first load, before any category is known: the kept copy, no request.
  void showKeptCopy();
  void getDataListApiUrl2();
  void loadMoreData();
  void updateDataWithDic(const fnd::Value& dic);

  const std::string& url() const { return url_; }
  std::int64_t page() const { return page_; }
  std::int64_t eachLineNum() const { return eachLineNum_; }
  std::int64_t all() const { return all_; }
  std::int64_t current() const { return current_; }
  const std::vector<fnd::Value>& dataArray() const { return dataArray_; }
  const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }
  const std::shared_ptr<ui::ProgressHUD>& hudImage() const { return hudImage_; }
  // The side of every item.
  double itemSide() const;

  std::int64_t collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                                    std::int64_t section) override;
  ui::CollectionViewCellPtr collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                               const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

 private:
  void showHUDImage();
  void hiddenHUDImage();
  std::size_t append(const fnd::Value& dic);

  std::string url_;
  std::int64_t page_ = 1;
  std::int64_t eachLineNum_ = 4;
  std::int64_t all_ = 0;
  std::int64_t current_ = 0;
  std::vector<fnd::Value> dataArray_;
  std::shared_ptr<ui::RefreshAutoFooter> footer_;
  std::shared_ptr<ui::ProgressHUD> hudImage_;
  std::uint64_t fetch_ = 0;
  // A category's first page is out: a pull-up now would ask page 2 and drop it.
  bool firstPageLoading_ = false;
};

}  // namespace qvb
