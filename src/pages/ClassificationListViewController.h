#pragma once
// The native classification page: its own bar over two columns, the
// categories of "nativeLinkageApiUrl" on the left and the selected
// category's items on the right. The item column starts from its kept copy
// without a request; every applied category reply selects the first
// category, which empties the items and loads its page 1. The bar buttons
// reach the page functions; it takes no function tabs and offers no share
// data. Reached only as a tab. Main thread.

#include <memory>
#include <string>

#include "pages/BHCategoryColumns.h"
#include "pages/NativePageActions.h"
#include "pages/NativePageViewController.h"
#include "views/NavView.h"

namespace qvb {

class ClassificationListViewController : public NativePageViewController, public NavViewDelegate {
 public:
  ClassificationListViewController();
  std::string className() const override { return "ClassificationListViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // Fetches the categories again; the reply selects the first one.
  void reload();
  void QRCodeScanFinishiResult(const std::string& result, const std::string& callbackName);
  void leftBtnAction() override;
  void rightBtnAction() override;

  const std::shared_ptr<BHCategoryLeftTabelView>& leftView() const { return leftView_; }
  const std::shared_ptr<BHCategoryRightCollectionView>& rightView() const { return rightView_; }
  const std::shared_ptr<NavView>& navView() const { return navView_; }
  NativePageActions& pageActions() override { return functions_; }

 protected:
  bool takesTabFunctions() const override { return false; }

 private:
  void initHeadView();
  void setupSubviews();
  void layoutColumns();
  void selectCategory(const ui::IndexPath& indexPath);

  NativePageActions functions_;
  std::shared_ptr<BHCategoryLeftTabelView> leftView_;
  std::shared_ptr<BHCategoryRightCollectionView> rightView_;
  std::shared_ptr<NavView> navView_;
  bool navShown_ = true;
};

}  // namespace qvb
