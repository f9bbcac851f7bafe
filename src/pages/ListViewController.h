#pragma once
// The native list page: its own bar over one collection view of layout
// blocks of a single kind, fetched page by page from "nativeListApiUrl"
// (every "*" replaced by the page's param, the page number in the query
// parameter "nativeListApiParam"). A pull reloads from page 1; the footer
// fetches the next page until a page comes back empty. The last reply is
// kept in "listviewData.plist" together with the address it answered; a
// failed first page shows it only when it answered the same address, a
// failed later page adds nothing and is asked again by the next pull-up.
// Only the newest fetch's reply applies. Its bar buttons and the tab bar's
// function tabs reach the page functions. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "pages/NativePageActions.h"
#include "pages/NativePageViewController.h"
#include "services/social/ShareMsg.h"
#include "ui/CollectionView.h"
#include "ui/ProgressHUD.h"
#include "ui/RefreshAutoFooter.h"
#include "views/MyDIYHeader.h"
#include "views/NavView.h"

namespace qvb {

class ListViewController : public NativePageViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout,
                           public NavViewDelegate {
 public:
  ListViewController();
  std::string className() const override { return "ListViewController"; }

  // The reuse identifiers, each also the cell class registered under it.
  static const std::vector<std::string>& cellArray();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Empties the list at once and fetches page 1.
  void reload();
  // The footer's action: fetches the next page.
  void loadMoreData();
  // Hands over a share request of four empty texts.
  void getshareMsg(const std::function<void(const ShareMsg&)>& block) const;

  void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName);
  void leftBtnAction() override;
  void rightBtnAction() override;

  // The data address of `page`: "nativeListApiUrl" with its "*" replaced,
  // "&", "nativeListApiParam", "=" and the page number; "" without one.
  std::string dataAddress(std::int64_t page) const;

  const std::vector<LayoutBlockEntry>& dataArray() const { return dataArray_; }
  std::int64_t page() const { return page_; }
  const std::string& listType() const { return listType_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<NavView>& navView() const { return navView_; }
  const std::shared_ptr<MyDIYHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }
  const std::shared_ptr<ui::ProgressHUD>& hudImage() const { return hudImage_; }
  NativePageActions& pageActions() override { return functions_; }

  // ---- The collection view's data source and flow-layout delegate ----
  std::int64_t collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                                    std::int64_t section) override;
  ui::CollectionViewCellPtr collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                               const ui::IndexPath& indexPath) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView& collectionView,
                                                                     std::int64_t section) override;
  double collectionViewMinimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                           std::int64_t section) override;
  double collectionViewMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                                std::int64_t section) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                              const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

  // updateDataWithDic: applies one "all_data" object; returns how many
  // entries it appended.
  std::size_t updateDataWithDic(const fnd::Value& allData);

 private:
  NativePageHost& host() const;
  LayoutMetrics metrics() const;
  void initHeadView();
  void tableViewFrame();
  void getData();
  void dealDataWithArray(const fnd::Value& list);
  void showHUDImage();
  void hiddenHUDImage();

  NativePageActions functions_;
  std::vector<LayoutBlockEntry> dataArray_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<NavView> navView_;
  std::shared_ptr<MyDIYHeader> header_;
  std::shared_ptr<ui::RefreshAutoFooter> footer_;
  std::shared_ptr<ui::ProgressHUD> hudImage_;
  std::int64_t page_ = 1;
  std::string listType_;
  bool navShown_ = true;
  // Counts fetches: only the newest one's outcome applies.
  std::uint64_t fetch_ = 0;
  // The first page is out: a pull-up now would ask page 2 and drop it.
  bool firstPageLoading_ = false;
};

}  // namespace qvb
