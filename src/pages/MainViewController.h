#pragma once
// The native home page: its own bar and a collection view of the layout
// blocks the builder platform describes in JSON. It fetches the blocks from
// "nativeMainApiUrl", keeps the last good reply in "mainData.plist" for the
// next failure, reloads on a pull, and turns taps into a tab switch, a
// pushed native page or a pushed web page. Its bar buttons and the tab
// bar's function tabs reach the page functions (scan, About, clear caches,
// browser, reload, quit, side menu). Main thread; the fetch's reply arrives
// on the main queue, only the newest fetch's outcome applies.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "pages/NativePageActions.h"
#include "pages/NativePageViewController.h"
#include "pages/PictureCells.h"
#include "pages/TitleImgCells.h"
#include "services/social/ShareMsg.h"
#include "ui/CollectionView.h"
#include "ui/ProgressHUD.h"
#include "views/MyDIYHeader.h"
#include "views/NavView.h"

namespace qvb {

struct NativePageHost;

class MainViewController : public NativePageViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout,
                           public NavViewDelegate,
                           public PageScrollViewDelegate,
                           public FourMapViewDelegate,
                           public ThreeMapViewDelegate,
                           public TitleImgViewDelegate,
                           public TitleImg2ViewDelegate,
                           public TitleImg3ViewDelegate {
 public:
  MainViewController();
  ~MainViewController() override;
  std::string className() const override { return "MainViewController"; }

  // The reuse identifiers, each also the cell class registered under it.
  static const std::vector<std::string>& cellArray();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // Empties the page at once and fetches again.
  void reload();
  // Hands over a share request of four empty texts.
  void getshareMsg(const std::function<void(const ShareMsg&)>& block) const;

  void QRCodeResult(const fnd::Notification& note);
  void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName);

  void leftBtnAction() override;
  void rightBtnAction() override;

  // The picture cells' own taps.
  void didSelectQuartetViewItem(const PageItemModel& item) override { jumpWithLink(item.link); }
  void didSelectFourMapViewItem(const std::string& link) override { jumpWithLink(link); }
  void didSelectThreeMapViewItem(const std::string& link) override { jumpWithLink(link); }
  void didSelectTitleImgViewItem(const std::string& link) override { jumpWithLink(link); }
  void didSelectTitleImg2ViewItem(const std::string& link) override { jumpWithLink(link); }
  void didSelectTitleImg3ViewItem(const std::string& link) override { jumpWithLink(link); }

  void jumpWithLink(const std::string& link) { actions_.jumpWithLink(link); }
  void jumpTabNum(std::int64_t index) { actions_.jumpTabNum(index); }
  void pushVCWithLink(const std::string& link) { actions_.pushVCWithLink(link); }
  // The page is its tab's root (its navigation controller holds it alone).
  bool isTabItemVC() const { return actions_.isTabItemVC(); }
  NativePageActions& pageActions() override { return actions_; }

  const std::vector<LayoutBlockEntry>& dataArray() const { return dataArray_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<NavView>& navView() const { return navView_; }
  const std::shared_ptr<MyDIYHeader>& refreshHeader() const { return header_; }
  const std::shared_ptr<ui::ProgressHUD>& hudImage() const { return hudImage_; }
  // The data address: "nativeMainApiUrl" with every "*" replaced by param.
  std::string dataAddress() const;

  // ---- The collection view's data source and flow-layout delegate ----
  std::int64_t numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
  std::int64_t collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                                    std::int64_t section) override;
  ui::CollectionViewCellPtr collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  ui::CollectionReusableViewPtr collectionViewViewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                               const ui::IndexPath& indexPath) override;
  std::optional<ui::EdgeInsets> collectionViewInsetForSectionAtIndex(ui::CollectionView& collectionView,
                                                                     std::int64_t section) override;
  double collectionViewMinimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                           std::int64_t section) override;
  double collectionViewMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                                std::int64_t section) override;
  std::optional<ui::Size> collectionViewReferenceSizeForHeaderInSection(ui::CollectionView& collectionView,
                                                                        std::int64_t section) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                              const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  NativePageHost& host() const;
  LayoutMetrics metrics() const;
  void initHeadView();
  void tableViewFrame();
  void getData();
  void updateDataWithDic(const fnd::Value& dic, const char* source);
  void showHUDImage();
  void hiddenHUDImage();

  NativePageActions actions_;
  std::vector<LayoutBlockEntry> dataArray_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<NavView> navView_;
  std::shared_ptr<MyDIYHeader> header_;
  std::shared_ptr<ui::ProgressHUD> hudImage_;
  bool navShown_ = true;
  // Counts fetches, so only the newest one's outcome applies.
  std::uint64_t fetch_ = 0;
  fnd::NotificationCenter* notifications_ = nullptr;
  // The context's page host, looked up once: sizes ask for it item by item.
  mutable NativePageHost* host_ = nullptr;
  fnd::NotificationCenter::Token qrToken_ = 0;
};

}  // namespace qvb
