// The tab bar's entries, pages, buttons and layout.

#include "shell/GXViewController.h"

#include <algorithm>
#include <cmath>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/MainViewController.h"
#include "pages/PersonViewController.h"
#include "shell/PrimitiveTool.h"
#include "shell/RootNavigationContoller.h"
#include "shell/StringCategories.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"

namespace qvb {

namespace {

// Two quote characters, not empty text. makePage compares an entry's btn_function with it, so the
// configuration has to carry the pair literally for an http entry to become a page tab that loads
// its address.
const char* const kQuotePair = "\"\"";

// The function-local static gives setWebPageMaker and makeWebPageForScene one shared slot, built
// on first use and so independent of static initialisation order. Until a maker is installed it is
// an empty std::function, which tests false.
GXViewController::WebPageMaker& webPageMaker() {
  static GXViewController::WebPageMaker maker;
  return maker;
}

// An empty name gives null without a bundle lookup. styledWebPage and imageChangeAlpha test for
// null before they change an image's opacity.
ui::ImagePtr bundleImage(const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::named(AppContext::current().bundle(), name, ui::Screen::main().scale());
}

std::string itemText(const fnd::Value& item, std::string_view key) {
  return fnd::textOrEmpty(fnd::member(item, key));
}

// The page's part of the tab address: what stands where the pattern has "*".
template <class Page>
ui::ViewControllerPtr nativePage(const ButtonDataModel& item, std::string_view patternKey) {
  auto page = std::make_shared<Page>();
  // The pattern goes through the same stringInterceptLink step that getTabbarBtn applied to
  // btn_url, so the two addresses are compared in the same form.
  std::string pattern =
      PrimitiveTool::shareInstance().stringInterceptLink(configText(patternKey)).value_or(std::string());
  page->setParam(jiequRegExpressResult(item.btn_url, pattern));
  page->setMyTitle(item.btn_nav_title);
  return page;
}

// The configured navigation styling of a web page.
WebTabPage styledWebPage() {
  WebTabPage page;
  page.titleColor = configColor("NavBarTitleColor", 1);
  std::string type = configText("navBackgroundType");
  double alpha = configFloat("NavBarAlpha");
  // Type "1" fills in the image and "0" the colour. Another value leaves both unset, and so does
  // "1" when the image is not found.
  if (type == "1") {
    if (auto image = bundleImage(configText("navBackgroundImageiOS")))
      page.navBackgroundImage = image->withAlpha(alpha);
  } else if (type == "0") {
    page.navBgColor = configColor("NavBarBgColor", alpha);
  }
  return page;
}

}  // namespace

ui::ViewControllerPtr GXViewController::makeWebPageForScene(const std::string& sceneId,
                                                            const WebTabPage& page) {
  // With no maker installed, `page` is dropped: neither its address nor its styling reaches the
  // controller made from the storyboard.
  if (auto& maker = webPageMaker()) return maker(sceneId, page);
  return ui::Storyboard::instantiate("Main", sceneId);
}

// ---- GXCustomButton ----

ui::Rect GXCustomButton::imageRectForContentRect(const ui::Rect& content) const {
  // For a titled button 80 wide and 49 high with a 24 by 24 image, x is (80 - 24) / 2 = 28, the
  // title part takes 0.4 * 49 = 19.6, and the image starts at (49 - 19.6 - 24) / 2 = 2.7. Without
  // a title it starts at 12.5.
  double w = content.width(), h = content.height();
  double x = content.x() + (w - imageSize.width) / 2;
  if (currentTitle().empty())
    return {x, content.y() + (h - imageSize.height) / 2, imageSize.width, imageSize.height};
  double lower = static_cast<float>(0.4 * h);
  return {x, content.y() + (h - lower - imageSize.height) / 2, imageSize.width, imageSize.height};
}

ui::Rect GXCustomButton::titleRectForContentRect(const ui::Rect& content) const {
  // A button without an image, such as one of item_style "3", gives its title the whole area.
  // Otherwise a height of 49 puts the title at 0.6 * 49 + 1 = 30.4.
  if (!currentImage()) return content;
  double w = content.width(), h = content.height();
  return {content.x(), content.y() + 0.6 * h + 1, w, 0.4 * h};
}

// ---- GXViewController ----

void GXViewController::setWebPageMaker(WebPageMaker maker) { webPageMaker() = std::move(maker); }

GXViewController::GXViewController() {
  tabBarView->setTraceName("tabbar");
  tabBarView->setUserInteractionEnabled(true);
}

GXViewController::~GXViewController() {
  // The centre is stored in viewDidLoad, so a controller whose view was not loaded has no centre
  // and no tokens to remove.
  if (notifications_)
    for (auto token : observers_) notifications_->removeObserver(token);
}

// Needs notifications_ to be set and the controller to be owned by a shared_ptr, so it is called
// from viewDidLoad and not from the constructor. The handler runs only if the weak pointer locks;
// the lock also keeps the controller alive until the handler returns.
void GXViewController::observe(const std::string& name,
                               void (GXViewController::*handler)(const fnd::Notification&)) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  observers_.push_back(
      notifications_->addObserver(name, [weak, handler, this](const fnd::Notification& note) {
        if (auto self = weak.lock()) (this->*handler)(note);
      }));
}

// Builds the entries and, as a side effect, appends one element per entry to allUpDatas. An item
// that is not an object is skipped in both lists, so an index means the same entry in each. A
// second call would append the rows again, which allTabbarArray has to undo.
std::vector<ButtonDataModel> GXViewController::getTabbarBtn() {
  std::vector<ButtonDataModel> out;
  const fnd::Value* list = config("Tabbar");
  if (!list || !list->is_array()) return out;
  auto& router = PrimitiveTool::shareInstance();
  static const std::pair<const char*, const char*> kContents[] = {{"nativeMainMatchUrl", "0"},
                                                                  {"nativeListMatchUrl", "1"},
                                                                  {"nativeMemberMatchUrl", "2"},
                                                                  {"nativeLinkageMatchUrl", "3"}};
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    ButtonDataModel m;
    m.btn_txt = itemText(item, "btn_txt");
    m.btn_url = router.stringInterceptLink(itemText(item, "btn_url")).value_or(std::string());
    m.btn_default_pic = itemText(item, "btn_default_pic");
    m.btn_selected_pic = itemText(item, "btn_selected_pic");
    m.item_style = itemText(item, "item_style");
    m.btn_text_defaultcolor = configText("tabbar_text_defaultcolor");
    m.btn_text_selectedcolor = configText("tabbar_text_selectedcolor");
    // An entry counts as web until one of the router's native patterns matches its address;
    // makePage reads `content` only for entries that are not web.
    m.isWeb = true;
    for (const auto& pattern : router.primitiveMuArray())
      if (getRegExpressResult(m.btn_url, pattern)) {
        m.isWeb = false;
        break;
      }
    // There is no break here, so the last matching key wins: an address that fits both the list
    // and the member pattern ends with "2". The equality test also accepts an address that is the
    // pattern itself.
    for (const auto& [key, code] : kContents) {
      std::string pattern = router.stringInterceptLink(configText(key)).value_or(std::string());
      if (getRegExpressResult(m.btn_url, pattern) || m.btn_url == pattern) m.content = code;
    }
    m.refreshMode = fnd::textValue(fnd::member(item, "refreshMode")).value_or("0");
    // Clearing the text or the pictures is what changes the button's layout: GXCustomButton
    // centres an image over the full height when the title is empty, and gives the title the full
    // area when there is no image.
    if (m.item_style == "2") m.btn_txt.clear();
    if (m.item_style == "3") m.btn_default_pic.clear(), m.btn_selected_pic.clear();
    m.btn_nav_title = itemText(item, "btn_nav_title");
    m.btn_function = itemText(item, "btn_function");
    m.btn_font = static_cast<int>(configInt("tabbar_font"));
    out.push_back(std::move(m));
    const fnd::Value* rows = fnd::member(item, "btn_upItems");
    // The number 0 holds the place of an entry without rows, so later entries keep their index.
    // upMenuItemsAtBottomIndex turns it back into an empty array.
    allUpDatas.push_back(rows && rows->is_array() && !rows->empty() ? *rows : fnd::Value(0));
  }
  return out;
}

// This list is separate from bottomItems_. jsChangeTabbarWithIndex writes refresh modes into it
// and the tap handlers read it, while bottomItems_ keeps what was read in viewDidLoad.
std::vector<ButtonDataModel>& GXViewController::allTabbarArray() {
  if (!allTabbarArray_) {
    // Read again without adding the rows a second time.
    fnd::Value rows = allUpDatas;
    // getTabbarBtn appends to allUpDatas, so the saved copy must be taken before this call and put
    // back after it. With three entries already loaded the list would otherwise grow to six.
    allTabbarArray_ = getTabbarBtn();
    allUpDatas = std::move(rows);
  }
  return *allTabbarArray_;
}

ui::ImagePtr GXViewController::imageChangeAlpha(double alpha, const ui::ImagePtr& image) {
  return image ? image->withAlpha(alpha) : nullptr;
}

// Looks up by subview position, which equals the tab index because viewDidLoad adds the buttons in
// entry order and the line last. With four tabs, index 4 reaches the line and gives null. A view
// inserted ahead of the buttons would shift each lookup.
std::shared_ptr<GXCustomButton> GXViewController::tabButton(std::int64_t index) const {
  const auto& subs = tabBarView->subviews();
  if (index < 0 || static_cast<std::size_t>(index) >= subs.size()) return nullptr;
  auto button = std::dynamic_pointer_cast<GXCustomButton>(subs[static_cast<std::size_t>(index)]);
  return button && button->tag() != kLineTag ? button : nullptr;
}

// Returns the page and sets `function`, the text that later decides what a tap does. A native
// entry whose content matches none of the four codes falls through to the web branch, where
// `function` is set again.
ui::ViewControllerPtr GXViewController::makePage(const ButtonDataModel& item, std::string& function) {
  if (!item.isWeb) {
    function = "indexUrl";
    if (item.content == "0") return nativePage<MainViewController>(item, "nativeMainMatchUrl");
    if (item.content == "1") return nativePage<ListViewController>(item, "nativeListMatchUrl");
    if (item.content == "2") return nativePage<PersonViewController>(item, "nativeMemberMatchUrl");
    if (item.content == "3")
      return nativePage<ClassificationListViewController>(item, "nativeLinkageMatchUrl");
  }
  WebTabPage page = styledWebPage();
  if (item.btn_url.starts_with("http") && item.btn_function == kQuotePair) {
    function = "indexUrl";
    page.beginUrl = item.btn_url;
    page.loadUrl = true;
    if (!item.btn_nav_title.empty()) page.title = item.btn_nav_title;
  } else {
    // A placeholder that "ChangeTabbar" may later give an address.
    function = item.btn_function;
  }
  // A placeholder still takes a place in the controller list, which keeps page indexes equal to
  // tab indexes even for tabs that show no page.
  return makeWebPageForScene("myView", page);
}

std::shared_ptr<GXCustomButton> GXViewController::creatButtonWithNormalName(
    const std::string& normalName, const std::string& selectName, const std::string& title,
    const std::string& textNormalColor, const std::string& textSelectedColor, std::int64_t index,
    const std::string& function, std::int32_t font) {
  auto button = std::make_shared<GXCustomButton>();
  // tabBarCount_ must be set before the buttons are made; the lower limit of 1 avoids dividing by
  // zero. The width is provisional, since viewDidLoad lays the buttons out again with
  // makeEqualWidthViews.
  double width = tabBarView->width() / static_cast<double>(std::max<std::int64_t>(1, tabBarCount_));
  // The tag is the tab index. changeViewController uses it to select the page and to look up the
  // entry.
  button->setTag(static_cast<int>(index));
  button->setFunction(function);
  button->setFrame({width * static_cast<double>(index), 0, width, tabbarHeight_});
  button->setImage(bundleImage(normalName), ui::ControlState::Normal);
  button->setImage(bundleImage(selectName), ui::ControlState::Selected);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(colorFromConfigTextOrClear(textNormalColor, 1), ui::ControlState::Normal);
  button->setTitleColor(colorFromConfigTextOrClear(textSelectedColor, 1), ui::ControlState::Selected);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  button->addTarget(
      ui::ControlEvent::TouchDown,
      [weak, this](ui::Control& sender) {
        if (auto self = weak.lock()) changeViewController(&sender);
      },
      "changeViewController:");
  button->setBackgroundColor(ui::Color::clear());
  button->setAdjustsImageWhenHighlighted(false);
  button->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
  button->imageView().setClipsToBounds(true);
  button->titleLabel().setTextAlignment(ui::TextAlignment::Center);
  button->titleLabel().setFont(ui::Font::systemFont(font == 0 ? 11 : font));
  // The order of these calls fixes the subview order that tabButton relies on.
  tabBarView->addSubview(button);
  return button;
}

void GXViewController::makeEqualWidthViews(const std::vector<ui::ViewPtr>& views, const ui::View& container,
                                           double LRpadding, double viewPadding, double Bpadding) {
  if (views.empty()) return;
  auto n = static_cast<double>(views.size());
  const ui::Rect& b = container.bounds();
  // In a container 320 wide, four views with margins of 10 and gaps of 5 get (320 - 20 - 15) / 4 =
  // 71.25 each, so the last one ends at 310.
  double width = (b.width() - 2 * LRpadding - (n - 1) * viewPadding) / n;
  // A negative Bpadding shortens the views: a bar 83 high with -34 gives buttons 49 high. The
  // limit at 0 prevents a negative height when the inset exceeds the bar.
  double height = std::max(0.0, b.height() + Bpadding);
  double x = LRpadding;
  for (const auto& v : views) {
    v->setFrame({x, 0, width, height});
    x += width + viewPadding;
  }
}

void GXViewController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  AppContext& ctx = AppContext::current();
  // Must come before the observe calls, which register through this pointer. The destructor uses
  // it again, so the centre has to outlive the controller.
  notifications_ = &ctx.notificationCenter();
  observe("tabbarcolor", &GXViewController::changeTabbarBgColor);
  observe(ui::Application::kDidChangeStatusBarOrientationNotification,
          &GXViewController::statusBarOrientationChange);
  observe("setCopyrightBtn", &GXViewController::setCopyrightBtn);
  previousIndex_ = 0;

  const ui::Rect& b = view()->bounds();
  bool portrait = b.height() > b.width();
  bool notched = ui::isNotchedScreen();
  long long configured = std::max(0LL, configInt("bottom_menu_height"));
  if (notched) {
    bottomInset_ = portrait ? 34 : 20;
    // A configured height of 50 gives a bar of 84 in both orientations, because 34 is added either
    // way. Without one the bar is 83 high in portrait and 69 in landscape.
    tabbarHeight_ = configured > 0 ? static_cast<double>(configured) + 34 : (portrait ? 83 : 69);
  } else {
    bottomInset_ = 0;
    tabbarHeight_ = configured > 0 ? static_cast<double>(configured) : kBarHeight;
  }

  tabBar()->setHidden(true);
  tabBarView->setFrame({0, b.height() - tabbarHeight_, b.width(), tabbarHeight_});
  view()->addSubview(tabBarView);

  std::string background = configText("tabBackgroundType");
  double configuredAlpha = configFloat("TabbarAlpha");
  // With an image background tabForeverColor stays unset, so there is no colour to return to; the
  // colour branch remembers both the opacity and the colour.
  if (background == "1") {
    tabBarView->setImage(imageChangeAlpha(configuredAlpha, bundleImage(configText("tabBackgroundImage"))));
    tabAlpha = configuredAlpha;
  } else if (background == "0") {
    tabAlpha = configuredAlpha;
    tabBarView->setBackgroundColor(configColor("TabbarBgColor", tabAlpha));
    tabForeverColor = tabBarView->backgroundColor();
  }

  if (configOn("is_copyrightBtn")) {
    copyrightBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    copyrightBtn_->setBackgroundColor(ui::Color::white().withAlpha(configuredAlpha));
    if (configText("WebAppCodeVersion") == "3") copyrightBtn_->setTitle(configText("copyrightTitle"));
    copyrightBtn_->titleLabel().setFont(ui::Font::systemFont(13));
    copyrightBtn_->setTitleColor(ui::Color::black());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    copyrightBtn_->addTarget(
        ui::ControlEvent::TouchUpInside,
        [weak, this](ui::Control&) {
          if (auto self = weak.lock()) jumpToWUVO();
        },
        "jumpToWUVO");
    copyrightBottom_ = tabbarHeight_;
    copyrightBtn_->setFrame({0, b.height() - copyrightBottom_ - 20, b.width(), 20});
    view()->addSubview(copyrightBtn_);
  }

  // Both the entries and their count are needed before the loop below, since each button's width
  // is derived from tabBarCount_.
  bottomItems_ = getTabbarBtn();
  tabBarCount_ = static_cast<std::int64_t>(bottomItems_.size());
  displayView_ = view().get();

  std::vector<ui::ViewControllerPtr> containers;
  std::vector<ui::ViewPtr> buttons;
  for (std::size_t i = 0; i < bottomItems_.size(); ++i) {
    const ButtonDataModel& item = bottomItems_[i];
    std::string function;
    ui::ViewControllerPtr page = makePage(item, function);
    if (!page) {
      fnd::log("tab bar: no page for tab " + std::to_string(i));
      // A blank controller stands in for a page that could not be made. Skipping it would shift
      // the later pages against their buttons.
      page = std::make_shared<ui::ViewController>();
    }
    containers.push_back(std::make_shared<RootNavigationContoller>(page));
    buttons.push_back(creatButtonWithNormalName(item.btn_default_pic, item.btn_selected_pic, item.btn_txt,
                                                item.btn_text_defaultcolor, item.btn_text_selectedcolor,
                                                static_cast<std::int64_t>(i), function, item.btn_font));
  }
  makeEqualWidthViews(buttons, *tabBarView, 0, 0, -bottomInset_);

  if (containers.empty()) {
    // Only the main page, as the app shows it without a tab bar.
    WebTabPage page = styledWebPage();
    page.beginUrl = configText("MainUrl");
    page.loadUrl = true;
    if (auto main = makeWebPageForScene("myView", page)) containers.push_back(main);
  }
  // The pages must be in place before the home tab is tapped below, because that tap selects a
  // page by index.
  setViewControllers(containers);

  // Added after the buttons so that it does not take an index from them. It is hidden whenever the
  // bar is not fully opaque.
  auto line = std::make_shared<ui::View>(ui::Rect{0, 0, tabBarView->width(), 0.5});
  line->setTag(kLineTag);
  line->setBackgroundColor(configColor("TabBarLineColor", configuredAlpha));
  line->setHidden(configuredAlpha < 1);
  tabBarView->addSubview(line);

  // Recording the size lets viewDidLayoutSubviews skip layoutBar until the view's size changes.
  laidOutSize_ = b.size;
  // Goes through the normal tap handler, so the start tab is also highlighted and announced. A
  // HomePage outside the tabs gives no button and nothing is tapped.
  if (auto home = tabButton(configInt("HomePage"))) changeViewController(home.get());
}

void GXViewController::viewDidLayoutSubviews() {
  ui::TabBarController::viewDidLayoutSubviews();
  tabBar()->setHidden(true);
  if (view()->bounds().size != laidOutSize_) layoutBar();
}

// Keeps the bar pinned to the bottom edge (or just below it while slid
// away), the buttons in equal columns and the promotion button above it.
void GXViewController::layoutBar() {
  const ui::Rect& b = view()->bounds();
  laidOutSize_ = b.size;
  tabBarView->setFrame({0, barAway_ ? b.height() : b.height() - tabbarHeight_, b.width(), tabbarHeight_});
  std::vector<ui::ViewPtr> buttons;
  for (const auto& v : tabBarView->subviews())
    if (v->tag() != kLineTag)
      buttons.push_back(v);
    else
      v->setWidth(b.width());
  makeEqualWidthViews(buttons, *tabBarView, 0, 0, -bottomInset_);
  if (copyrightBtn_) {
    // This sets the width and height; changeCopyrightBtnFrame then replaces y with one taken from
    // the bar's current position.
    copyrightBtn_->setFrame({0, b.height() - copyrightBottom_ - 20, b.width(), 20});
    changeCopyrightBtnFrame();
  }
  // A closed list is parked at the bottom edge, so it has to follow when the view's height
  // changes.
  if (itemTableView_ && itemTableViewHidden_) itemTableView_->setY(b.height());
}

void GXViewController::statusBarOrientationChange(const fnd::Notification&) {
  if (!ui::isNotchedScreen() || !isViewLoaded()) return;
  long long configured = std::max(0LL, configInt("bottom_menu_height"));
  auto o = ui::Application::shared().statusBarOrientation();
  if (o == ui::InterfaceOrientation::Portrait) {
    tabbarHeight_ = 83;
    bottomInset_ = 34;
  } else if (ui::isLandscape(o)) {
    tabbarHeight_ = 69;
    bottomInset_ = 20;
  } else {
    // In the remaining orientations the bar keeps its last height and the buttons fill it
    // completely.
    bottomInset_ = 0;
  }
  if (configured > 0 && (o == ui::InterfaceOrientation::Portrait || ui::isLandscape(o)))
    tabbarHeight_ = static_cast<double>(configured) + 34;
  // With the bar hidden, the promotion button is measured from the inset instead of from the bar's
  // top.
  copyrightBottom_ = tabBarView->isHidden() ? bottomInset_ : tabbarHeight_;
  layoutBar();
}

}  // namespace qvb
