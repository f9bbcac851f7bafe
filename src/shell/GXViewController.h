#pragma once
// The bottom tab bar controller. It hides the platform's own bar and draws
// one of its own, `tabBarView`, holding one GXCustomButton per entry of the
// configuration's "Tabbar" list followed by a separator line (tag 1000).
// Each entry's page sits in its own navigation container. Touches on the
// buttons select page tabs, open the drop-up list of a "10" tab or post a
// page function; pages recolour, hide and rewrite the bar through the
// members below. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "pages/TabBarHost.h"
#include "shell/ButtonDataModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"

namespace qvb {

// A tab button: its page-function text and the size its image is drawn at.
class GXCustomButton : public ui::Button {
 public:
  GXCustomButton() : ui::Button(ui::ButtonType::Custom) {}
  std::string className() const override { return "GXCustomButton"; }

  // "indexUrl" page tab, "10" drop-up tab, any other text a function tab.
  const std::string& function() const { return function_; }
  void setFunction(std::string function) { function_ = std::move(function); }
  ui::Size imageSize{24, 24};

  // The image centred in the upper 60 % (or the whole height without a
  // title); the title in the lower 40 % when there is an image.
  ui::Rect imageRectForContentRect(const ui::Rect& content) const override;
  ui::Rect titleRectForContentRect(const ui::Rect& content) const override;

 private:
  std::string function_;
};

// What the tab bar hands the web page it makes for an entry.
struct WebTabPage {
  // The start address; empty for a placeholder page.
  std::string beginUrl;
  bool loadUrl = false;
  std::optional<std::string> title;
  // Navigation styling from the configuration.
  ui::Color titleColor;
  std::optional<ui::Color> navBgColor;
  // The configured bar image, drawn at "NavBarAlpha", for the bar's layer.
  ui::ImagePtr navBackgroundImage;
  // The secondary page's close-style bar, for the pages the root container
  // presents.
  bool showNavView = false;
};

class GXViewController : public ui::TabBarController,
                         public BottomItemsHolder,
                         public TabBarHost,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
 public:
  // The separator line's tag; never a tab.
  static constexpr int kLineTag = 1000;
  // `selectedBottomIndex` before any drop-up list was shown.
  static constexpr std::int64_t kNoTab = -1;
  static constexpr double kRowHeight = 40;

  // Makes the page controller of storyboard "Main" scene `sceneId` ("myView"
  // or "qrcode") styled as `page` says. The web container, which the tab bar
  // cannot name, installs it at launch; without one the scene is made
  // unstyled.
  using WebPageMaker =
      std::function<ui::ViewControllerPtr(const std::string& sceneId, const WebTabPage& page)>;
  static void setWebPageMaker(WebPageMaker maker);
  // A page for the secondary web page, its bar styled as the app's bars are.
  static WebTabPage secondaryPage(const std::string& url);
  // The same page maker, for pages the root container presents.
  static ui::ViewControllerPtr webPageForScene(const std::string& sceneId, const WebTabPage& page) {
    return makeWebPageForScene(sceneId, page);
  }

  GXViewController();
  ~GXViewController() override;
  std::string className() const override { return "GXViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  // ---- Entries and layout ----
  // Reads "Tabbar"; also appends each entry's drop-up rows to allUpDatas.
  std::vector<ButtonDataModel> getTabbarBtn();
  // The entries whose refreshMode pages may change; built on first use.
  std::vector<ButtonDataModel>& allTabbarArray();
  const std::vector<ButtonDataModel>& bottomItems() const override { return bottomItems_; }
  std::shared_ptr<GXCustomButton> creatButtonWithNormalName(
      const std::string& normalName, const std::string& selectName, const std::string& title,
      const std::string& textNormalColor, const std::string& textSelectedColor, std::int64_t index,
      const std::string& function, std::int32_t font);
  // Equal widths from the left margin to the right one, `gap` apart, each
  // from the container's top to its bottom plus `bottom`.
  static void makeEqualWidthViews(const std::vector<ui::ViewPtr>& views, const ui::View& container,
                                  double LRpadding, double viewPadding, double Bpadding);
  void statusBarOrientationChange(const fnd::Notification& note);
  // The image drawn at `alpha` on a clear canvas of its size; none stays none.
  static ui::ImagePtr imageChangeAlpha(double alpha, const ui::ImagePtr& image);
  // The tab button at `index`, or none (the separator line is no button).
  std::shared_ptr<GXCustomButton> tabButton(std::int64_t index) const;
  std::int64_t tabBarCount() const { return tabBarCount_; }
  double tabbarHeight() const { return tabbarHeight_; }
  // How far above the bar's bottom the buttons stop.
  double bottomInset() const { return bottomInset_; }

  // ---- Taps ----
  // The tap handler every tab button sends on touch down.
  void changeViewController(ui::View* sender);
  void selectedIndex(std::int64_t index) override;
  using ui::TabBarController::selectedIndex;
  std::int64_t previousIndex() const { return previousIndex_; }
  // The drop-up rows of entry `index` (an empty array for none).
  fnd::Value upMenuItemsAtBottomIndex(std::int64_t index) const;
  void showItemTableAtIndex(std::int64_t index);
  void hiddenItemTable();
  // YES hides, NO shows at selectedBottomIndex.
  void setItemTableViewHidden(bool hidden);
  bool itemTableViewHidden() const { return itemTableViewHidden_; }
  std::int64_t selectedBottomIndex() const { return selectedBottomIndex_; }
  // The drop-up list, made on first use.
  const std::shared_ptr<ui::TableView>& itemTableView();
  void selectedUpMenuItemAtIndex(std::int64_t row, std::int64_t bottomIndex);

  // ---- Promotion button ----
  const std::shared_ptr<ui::Button>& copyrightBtn() const { return copyrightBtn_; }
  void setCopyrightBtn(const fnd::Notification& note);
  void jumpToWUVO();
  void pushToQRCodeResultControllerWithUrl(const std::string& url, const std::string& title);
  // The red-packet report ("99").
  void getHongBao();
  void changeCopyrightBtnFrame();
  std::string hongbaoURL, hongbaoTitle, redpacketID;

  // ---- Changes driven by pages ----
  void changeTabbarBgColor(const fnd::Notification& note);
  void tabBarHidden(bool hidden) override;
  void jsChangeTabbarWithIndex(std::int64_t index, const std::string& refreshMode);

  // ---- Table data source and delegate of the drop-up list ----
  std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView, std::int64_t section) override;
  ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // ---- Appearance memory (read and cleared by the web container) ----
  // The bar opacity a restore returns to.
  double tabAlpha = 0;
  // The background colour a restore returns to; none: no colour.
  std::optional<ui::Color> tabForeverColor;
  // A page changed the opacity or colour for itself only.
  bool changeTabbarAlpha = false;
  bool changeTabbarColor = false;
  // The bar; its subviews are the buttons in entry order, then the line.
  std::shared_ptr<ui::ImageView> tabBarView = std::make_shared<ui::ImageView>();

 private:
  void observe(const std::string& name, void (GXViewController::*handler)(const fnd::Notification&));
  ui::ViewControllerPtr makePage(const ButtonDataModel& item, std::string& function);
  static ui::ViewControllerPtr makeWebPageForScene(const std::string& sceneId, const WebTabPage& page);
  void layoutBar();
  void postFunctionClick(const GXCustomButton& button);

  std::vector<ButtonDataModel> bottomItems_;
  std::optional<std::vector<ButtonDataModel>> allTabbarArray_;
  // One element per entry: its "btn_upItems" array, or the number 0.
  fnd::Value allUpDatas = fnd::Value::array();
  fnd::Value upTableItems = fnd::Value::array();
  std::shared_ptr<ui::TableView> itemTableView_;
  std::weak_ptr<GXCustomButton> previousBtn_;
  std::int64_t previousIndex_ = 0;
  std::int64_t tabBarCount_ = 0;
  std::int64_t selectedBottomIndex_ = kNoTab;
  double tabbarHeight_ = ui::TabBarController::kBarHeight;
  double bottomInset_ = 0;
  bool itemTableViewHidden_ = true;
  std::shared_ptr<ui::Button> copyrightBtn_;
  // The promotion button's bottom edge, measured up from the view's bottom.
  double copyrightBottom_ = 0;
  ui::View* displayView_ = nullptr;
  // The view size the bar was last laid out for, and whether it is slid away.
  ui::Size laidOutSize_;
  bool barAway_ = false;
  std::vector<fnd::NotificationCenter::Token> observers_;
  fnd::NotificationCenter* notifications_ = nullptr;
};

}  // namespace qvb
