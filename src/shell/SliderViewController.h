#pragma once
// The window's root view controller for the whole process: a content area
// showing the main controller, a left drawer showing the side menu, and the
// start-up pages on top. It also carries the page-level flags that bridge
// commands set and the web container reads, the page presets and the forced
// screen orientation. One per app context; main thread only (except
// setScreenOrientation, which hops to the main queue).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "shell/PrivacyView.h"
#include "ui/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/Orientation.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace qvb::fnd {
class RunLoop;
}

namespace qvb {

class AppContext;
class LeftViewController;
class SuspersionBtn;
class SuspersionShowView;

class SliderViewController : public ui::ViewController,
                             public ui::GestureRecognizerDelegate,
                             public PrivacyViewDelegate {
 public:
  // Moves the drawer menu's content: (scale, offset).
  using ChangeLeftView = std::function<void(double scale, double offset)>;

  // Made once per app context; use sharedSliderController().
  SliderViewController();
  ~SliderViewController() override;

  // The process-wide container.
  static SliderViewController& sharedSliderController();
  // The owning pointer, for making it a window's root view controller.
  std::shared_ptr<SliderViewController> ptr();

  std::string className() const override { return "SliderViewController"; }

  // Drawer state. Start-up sets LeftVC, MainVC, canShowLeft and the geometry
  // before the view loads.
  std::shared_ptr<LeftViewController> LeftVC;
  ui::ViewControllerPtr MainVC;
  bool canShowLeft = true;
  bool canPanShowLeft = true;
  // 0 push style, 1 overlay style.
  long style = 0;
  double LeftSContentOffset = 160;
  double LeftContentViewSContentOffset = 0;
  double LeftSContentScale = 0.85;
  double LeftSJudgeOffset = 100;
  double LeftSOpenDuration = 0.4;
  double LeftSCloseDuration = 0.3;
  ChangeLeftView changeLeftView;

  // Page-level flags: the container only stores them.
  long swipeFun = 0;
  bool showNavBar = false;
  bool showTabBar = false;
  bool sBarHidden = false;
  bool currentSBarHidden = false;
  std::optional<std::string> foreverOrientation;
  // Forced orientation code; see supportedInterfaceOrientations.
  long orientation = 0;
  std::optional<std::string> networkType;
  // The bundle's "PreloadSetting" list; none when missing or not a list.
  std::optional<fnd::Value> preloadArray;

  // The drawer geometry from "Slidertype" and the screen size; tells LeftVC
  // (when set) its style and content width and installs the drawer hook.
  void applyDrawerGeometry(long sliderType, ui::Size screenSize);
  // The drawer hook for a menu; the hook keeps the menu alive.
  ChangeLeftView makeChangeLeftView(const std::shared_ptr<LeftViewController>& menu);

  // Toggles the drawer: closes it when open, else opens it when allowed.
  void showLeftViewController();
  // Closes the drawer with animation; safe when already closed.
  void closeSideBar(std::function<void(bool finished)> completion = {});
  // Closes the drawer and (re)installs MainVC in the content area. The name
  // is not used.
  void showContentControllerWithModel(const std::string& name = {});
  // Forces an orientation code; applies on the main queue from any thread.
  void setScreenOrientation(long code);
  // The page reports its first content is shown.
  void hiddenLunchImageWithResult(std::function<void(bool)> result);
  // Runs the version check.
  void checkVersionAndStoreVersion();
  // Fades the window and slides it up over 0.8 s, then ends the app with 0.
  void exitApplication();
  // Starts the downloads of the pushed style sheet and script, after the
  // version check stored a new "inject". Set at start-up; none: nothing.
  std::function<void()> fetchInjected;

  // ---- Floating menu and promotion request (SliderViewControllerFloat.cpp)
  // The floating button, made on first use (with dataMuArray).
  const std::shared_ptr<SuspersionBtn>& suBtn();
  // A copy of "floatMenuList" taken when the button is made.
  fnd::Value dataMuArray = fnd::Value::array();
  void getBtnData();
  // Adds the floating button to the view when "isFloatMenu" is on; again,
  // it comes to the top.
  void addFloatButton();
  // The button's tap: the panel of the menu's items.
  void btnClick();
  // The panel the last tap opened, while it lives.
  std::shared_ptr<SuspersionShowView> floatPanel() const { return floatPanel_.lock(); }
  // The promotion request ("98"); a "200" reply posts "setCopyrightBtn".
  void getHongBao();
  // The "setCopyrightBtn" object of a "98" reply: {"urlStr", "url",
  // "redpacketID"}, each a text, for a dictionary whose "code" reads "200"
  // as text (a number 200 too); else none.
  static std::optional<fnd::Value> copyrightBtnObject(const fnd::Value& reply);

  // Read-only state, for the web container and tests.
  bool showingLeft() const { return showingLeft_; }
  double mainViewX() const { return mainViewX_; }
  const ui::ViewPtr& leftSideView() const { return leftSideView_; }
  const ui::ViewPtr& contentView() const { return contentView_; }
  const ui::ViewPtr& mainCView() const { return mainCView_; }
  // Privacy statement counter (0 when the view loads).
  int pViewCount = 0;
  // The privacy statement card while it is up.
  std::shared_ptr<PrivacyView> pView;
  // Shows the privacy statement card when the configuration and the stored
  // consent allow, at most once per process.
  void alertPrivacyView();
  // Agree, refuse and the two clause links of the card.
  void didSelectLeftBtn(ui::Button&) override;
  void didSelectRightBtn(ui::Button&) override;
  void didSelectLeftUrl() override;
  void didSelectRightUrl() override;
  // Presents the secondary web page at `url`, full screen.
  void goToQRVCWithURL(const std::string& url);
  // Starts the guide pages when this launch shows them: every launch with
  // "is_everytime_show_guide", else once per app version ("firstLanch").
  // True for a guide launch, also when there are no pages to show.
  bool setIntroductionView();

  // Platform hooks.
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  ui::OrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override { return true; }
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

  // Gesture delegate: the content pan begins only when allowed; no touch on
  // a table cell's content view is taken.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

 private:
  // Drawer motion.
  void showLeft(bool show);
  void configureViewShadowWithDirection();
  void moveViewWithGesture(ui::GestureRecognizer& pan);
  void leftMoveViewWithGesture(ui::GestureRecognizer& pan);
  void settleOpen();
  void settleClosed();
  void applyContentPosition(double scale, double x);
  void callHook(double scale, double offset);

  // View loading steps.
  void readPresetsAndFlags();
  void installGestures();

  // Start-up pages and checks built elsewhere.
  void addFunction();

  // The builder platform's version check, its availability check and the
  // store's published version.
  void checkVersion();
  void checkAppAvailable();
  void checkAppStoreVersion();
  void judgeAppVersion();
  // The store lookup's whole reply body.
  void connection(const std::string& data);
  void versionReply(const fnd::Value& reply);
  void storeInject(const fnd::Value& inject);
  // The alert of a message case (version or availability check).
  void showCheckMessage(const std::string& msg, const fnd::Value& datas);
  void presentCheckAlert(const std::shared_ptr<ui::ViewController>& alert);

  ui::ViewPtr leftSideView_;
  ui::ViewPtr contentView_;
  ui::ViewPtr mainCView_;
  std::shared_ptr<ui::GestureRecognizer> contentTap_;
  std::shared_ptr<ui::GestureRecognizer> leftTap_;
  std::shared_ptr<ui::GestureRecognizer> contentPan_;
  std::shared_ptr<ui::GestureRecognizer> leftPan_;
  bool showingLeft_ = false;
  double mainViewX_ = 0;
  double panStartX_ = 0;
  // The content controller now in the content view.
  ui::ViewControllerPtr installedMain_;
  std::function<void(bool)> hiddenLunchResult_;
  std::shared_ptr<SuspersionBtn> suBtn_;
  std::weak_ptr<SuspersionShowView> floatPanel_;
  // The main queue of the context that made the container.
  fnd::RunLoop* runLoop_ = nullptr;
};

}  // namespace qvb
