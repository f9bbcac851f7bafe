#pragma once
// The native member page: a header with the user's avatar, name, login or
// logout button and tools, then a grid or list of rows, from the JSON the
// builder platform returns for "nativeMemberApiUrl". It reloads at every
// appearance and on a pull, keeps the last data in "personviewData.plist"
// for a failed request, opens the login page at each logged-out load, and
// routes row links to a tab, a native page or a web page. Only the newest
// request's outcome applies. Nothing of the member's data reaches the log
// or the trace beyond keys, counts and bare addresses. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/NativePageActions.h"
#include "pages/NativePageViewController.h"
#include "pages/PersonCells.h"
#include "services/social/ShareMsg.h"
#include "ui/CollectionView.h"
#include "ui/ProgressHUD.h"
#include "views/MyDIYHeader.h"
#include "views/NavView.h"

namespace qvb {

struct NativePageHost;

class PersonViewController : public NativePageViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout,
                             public PersonTopCollectionViewCellDelegate,
                             public NavViewDelegate {
 public:
  // One display entry: the header (first, always) or a row.
  struct Entry {
    std::string type;  // "PersonTopModel" or "PersonViewModel"
    PersonTopModel top;
    PersonViewModel row;
  };

  PersonViewController();
  std::string className() const override { return "PersonViewController"; }

  static const std::vector<std::string>& cellArray();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Empties the entries and the view, then requests the data again.
  void reload();
  void getUserData();
  // Rebuilds the entries from an "all_data" object (anything else: empty).
  void updateDataWithDic(const fnd::Value& dic);
  // Four empty texts: the member page offers nothing to share.
  void getshareMsg(const std::function<void(const ShareMsg&)>& block) const;

  void jumpWithLink(const std::string& link) { actions_.jumpWithLink(link); }
  void pushVCWithLink(const std::string& link) { actions_.pushVCWithLink(link); }
  bool isTabItemVC() const { return actions_.isTabItemVC(); }
  void hiddenNav();

  void loginAction(ui::Button& sender) override;
  void quitAction(ui::Button& sender) override;
  void leftBtnAction() override;
  void rightBtnAction() override;
  void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName);

  const std::vector<Entry>& dataArray() const { return dataArray_; }
  const std::string& type() const { return type_; }
  std::int32_t num() const { return num_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<NavView>& navView() const { return navView_; }
  const std::shared_ptr<MyDIYHeader>& refreshHeader() const { return header_; }
  NativePageActions& pageActions() override { return actions_; }
  // The request address: "nativeMemberApiUrl" "&complex=" "nativeMemberViewType".
  static std::string dataAddress();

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

 private:
  NativePageHost& host() const;
  void showHUDImage();
  void hiddenHUDImage();
  void layoutViews();
  // The page as a person sees it: the bar, then each entry in view.
  void traceView() const;

  NativePageActions actions_;
  PageMetrics metrics_;
  std::vector<Entry> dataArray_;
  std::string type_;
  std::int32_t num_ = 4;
  bool navHidden_ = false;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<NavView> navView_;
  std::shared_ptr<MyDIYHeader> header_;
  std::shared_ptr<ui::ProgressHUD> hudImage_;
  // Counts requests, so only the newest one's outcome applies.
  std::uint64_t generation_ = 0;
};

}  // namespace qvb
