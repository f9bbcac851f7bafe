#pragma once
// The side menu in the root container's drawer: the configured "leftMenu"
// entries over a background image, optionally the app's icon and name on
// top. A tap runs the entry's page function or opens its address in the
// current page. The container and its drawer hook move the menu's content
// view and tell it the drawer style and width. Main thread.

#include <memory>
#include <string>
#include <vector>

#include "pages/LeftMenuEntries.h"
#include "pages/NativePageActions.h"
#include "services/social/ShareMsg.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb {

class LeftViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
 public:
  LeftViewController();
  ~LeftViewController() override;

  std::string className() const override { return "LeftViewController"; }

  // The menu's content view, shifted and scaled by the drawer hook. Loads the
  // view when needed.
  const ui::ViewPtr& contentView();
  // The drawer offset; also the left inset the view is built with.
  void setContentViewX(double x);
  double contentViewX() const { return contentViewX_; }
  // 1: the background moves with the content (overlay drawer); else it
  // stays behind it.
  void setStyle(long style);
  long style() const { return style_; }
  // The width of the menu's content, whole points.
  void setContenViewWidth(long width);
  long contenViewWidth() const { return contenViewWidth_; }

  const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
  const std::shared_ptr<ui::TableView>& myTabelVeiw() const { return myTabelVeiw_; }
  double myTabelViewY() const { return myTabelViewY_; }
  const std::vector<sidemenuBtn>& dataArray() const { return dataArray_; }
  // The top header's icon and name (none when "is_left_menu_top_image" is off).
  const std::shared_ptr<ui::ImageView>& topIcon() const { return topIcon_; }
  const std::shared_ptr<ui::Label>& appNameLabel() const { return appNameLabel_; }

  // The advertisement strip and its button (none when "is_leftAdve" is off).
  const std::shared_ptr<ui::ImageView>& advImgView() const { return advImgView_; }
  const std::shared_ptr<ui::Button>& advButton() const { return advButton_; }

  // The scanner's text, opened like an entry's address.
  void QRCodeScanFinishiResult(const std::string& result);

  // The red-packet page of the last report's reply ("" before one).
  const std::string& hongbaoURL() const { return hongbaoURL_; }
  const std::string& hongbaoTitle() const { return hongbaoTitle_; }
  const std::string& redpacketID() const { return redpacketID_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(ui::TableView& tableView, std::int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  void buildTopHeader();
  void buildAdvStrip();
  void applyAdvReply(const fnd::Value& reply);
  void layoutContent();
  // Posts "QRCodeResult" with the address for the current page and closes
  // the drawer; an empty or refused address does nothing.
  void openAddress(const std::string& address);
  void closeDrawer();
  void scan();
  void openInBrowser();
  // Share data of the tab on screen, its picture, then the panel.
  void share();
  void shareWithMsg(ShareMsg msg);
  struct ShareRequest;
  void showSharePanel(const std::shared_ptr<ShareRequest>& request);
  void shareChoice(const ShareRequest& request, const std::string& title);
  void systemShare(const ShareRequest& request);
  void copyLink(const std::string& address);
  void redPacket();
  void presentFullScreen(const std::shared_ptr<ui::ViewController>& controller);

  ui::ViewPtr contentView_;
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::TableView> myTabelVeiw_;
  std::shared_ptr<ui::ImageView> topIcon_;
  std::shared_ptr<ui::Label> appNameLabel_;
  ui::ViewPtr topHeader_;
  std::shared_ptr<ui::ImageView> advImgView_;
  std::shared_ptr<ui::Button> advButton_;
  std::vector<sidemenuBtn> dataArray_;
  ui::Color appNameColor_ = ui::Color::clear();
  double contentViewX_ = 0;
  double builtX_ = 0;
  double myTabelViewY_ = 20;
  long style_ = 0;
  long contenViewWidth_ = 0;
  NativePageActions actions_;
  std::string hongbaoURL_;
  std::string hongbaoTitle_;
  std::string redpacketID_;
};

}  // namespace qvb
