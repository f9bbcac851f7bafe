/*
 * Builds the container's view tree, installs the main controller in it and starts the launch
 * sequence. Loading the view reads presets and flags, stacks drawer and content area, shows the
 * main controller, attaches gestures and then runs the start-up pages and the version check.
 * mainViewX_ holds the content area's x, which layout applies again. LeftVC, canShowLeft and style
 * are read while the view loads, so they must be set before; a later MainVC takes effect through
 * showContentControllerWithModel.
 */
#include "shell/SliderViewController.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "pages/LeftViewController.h"
#include "shell/LaunchPages.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr double kExitDuration = 0.8;

// The drawer and the content area fill the container.
ui::ViewPtr makeFullSizeView(const ui::View& parent) { return std::make_shared<ui::View>(parent.bounds()); }

}  // namespace

SliderViewController::SliderViewController() {
  if (auto* ctx = AppContext::currentOrNull()) runLoop_ = &ctx->runLoop();
}

SliderViewController::~SliderViewController() = default;

SliderViewController& SliderViewController::sharedSliderController() {
  return AppContext::current().shared<SliderViewController>();
}

std::shared_ptr<SliderViewController> SliderViewController::ptr() {
  return std::static_pointer_cast<SliderViewController>(shared_from_this());
}

// ---- view loading ----

void SliderViewController::viewDidLoad() {
  ui::EdgeInsets insets{0, 0, -34, 0};
  setAdditionalSafeAreaInsets(insets);
  if (auto* nav = navigationController()) {
    nav->setAdditionalSafeAreaInsets(insets);
    nav->setNavigationBarHidden(true);
  }

  readPresetsAndFlags();

  ui::ViewController::viewDidLoad();
  pViewCount = 0;
  canPanShowLeft = true;

  // Both areas must exist before showContentControllerWithModel is called below, as it installs
  // nothing while contentView_ is null.
  const auto& root = view();
  leftSideView_ = makeFullSizeView(*root);
  // Closed: the drawer takes no touches until it opens.
  leftSideView_->setUserInteractionEnabled(false);
  contentView_ = makeFullSizeView(*root);
  root->addSubview(leftSideView_);
  root->addSubview(contentView_);
  mainViewX_ = 0;

  if (canShowLeft && LeftVC) {
    addChildViewController(LeftVC);
    const auto& menuView = LeftVC->view();
    menuView->setFrame({0, 0, menuView->width(), menuView->height()});
    leftSideView_->addSubview(menuView);
  }

  callHook(LeftSContentScale, -LeftContentViewSContentOffset);

  showContentControllerWithModel({});

  // The content area was added last and covers the drawer; the overlay style needs the drawer on
  // top.
  if (style == 1) root->bringSubviewToFront(leftSideView_.get());

  installGestures();

  addFunction();
  checkVersion();
}

// Clearing the presets first means that a missing, unreadable or wrongly shaped file leaves none,
// not those of an earlier read. Only a file that was read but holds no list is logged.
void SliderViewController::readPresetsAndFlags() {
  preloadArray.reset();
  auto& ctx = AppContext::current();
  if (auto path = ctx.bundle().pathForResource("PreloadSetting", "plist")) {
    if (auto bytes = fnd::readFile(*path)) {
      auto list = fnd::plistParse(*bytes);
      if (list && list->is_array())
        preloadArray = std::move(*list);
      else
        fnd::log("PreloadSetting.plist is not a list; no page presets");
    }
  }
  swipeFun = static_cast<long>(configInt("is_swipe"));
  showNavBar = configInt("controlHidenNavBar") != 0;
  showTabBar = configInt("controlHidenTabBar") != 0;
  sBarHidden = ui::Application::shared().isStatusBarHidden();
  currentSBarHidden = sBarHidden;
}

// The delegate is a weak pointer to this container and stays empty when no shared_ptr owns it. The
// actions capture a plain this, so the container must be alive when a gesture fires.
void SliderViewController::installGestures() {
  std::weak_ptr<ui::GestureRecognizerDelegate> self;
  if (auto owned = weak_from_this().lock()) self = std::static_pointer_cast<SliderViewController>(owned);
  auto closeAction = [this](ui::GestureRecognizer&) { closeSideBar(); };

  contentTap_ = std::make_shared<ui::TapGestureRecognizer>(closeAction, "closeSideBar");
  contentTap_->setDelegate(self);
  // Starts off, since the drawer is closed and a tap on the page has nothing to close.
  contentTap_->setEnabled(false);
  contentView_->addGestureRecognizer(contentTap_);

  leftTap_ = std::make_shared<ui::TapGestureRecognizer>(closeAction, "closeSideBar");
  leftTap_->setDelegate(self);
  leftSideView_->addGestureRecognizer(leftTap_);

  contentPan_ = std::make_shared<ui::PanGestureRecognizer>(
      [this](ui::GestureRecognizer& g) { moveViewWithGesture(g); }, "moveViewWithGesture:");
  contentPan_->setDelegate(self);
  contentView_->addGestureRecognizer(contentPan_);

  // In the overlay style the drawer lies above the content, so the menu's view gets the closing
  // tap and a pan of its own. Testing isViewLoaded avoids loading the menu's view just for this.
  if (style == 1 && LeftVC && LeftVC->isViewLoaded()) {
    const auto& menuView = LeftVC->view();
    menuView->addGestureRecognizer(contentTap_);
    leftPan_ = std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::GestureRecognizer& g) { leftMoveViewWithGesture(g); }, "leftMoveViewWithGesture:");
    menuView->addGestureRecognizer(leftPan_);
  }
}

void SliderViewController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  if (!contentView_) return;
  ui::Rect b = view()->bounds();
  leftSideView_->setBounds({0, 0, b.width(), b.height()});
  leftSideView_->setCenter(b.center());
  // Bounds and centre keep the content's transform; its x is the drawer's.
  contentView_->setBounds({0, 0, b.width(), b.height()});
  contentView_->setCenter(b.center());
  // Must follow setCenter, which moves the view back to the middle: with mainViewX_ at 160, a
  // layout pass would otherwise pull the content back over the open drawer.
  contentView_->setX(mainViewX_);
  if (installedMain_ && installedMain_->isViewLoaded())
    installedMain_->view()->setFrame({0, 0, b.width(), b.height()});
  if (mainCView_) mainCView_->setFrame({0, 0, b.width(), b.height()});
}

// ---- content ----

void SliderViewController::showContentControllerWithModel(const std::string&) {
  closeSideBar();
  if (!contentView_) return;  // installed when the view loads
  // A different content controller replaces the one shown; the same one is
  // only brought back, never added twice.
  if (installedMain_ && installedMain_ != MainVC) {
    if (installedMain_->isViewLoaded()) installedMain_->view()->removeFromSuperview();
    // The old controller is detached only while it is still this container's child; another parent
    // may have taken it since.
    if (installedMain_->parentViewController() == this) installedMain_->removeFromParentViewController();
    installedMain_.reset();
  }
  if (!MainVC) return;
  const auto& mainView = MainVC->view();
  mainView->setFrame({0, 0, contentView_->bounds().width(), contentView_->bounds().height()});
  // When mainCView_ is in the content area the page goes below it; a plain addSubview would cover
  // it.
  if (mainCView_ && mainCView_->superview() == contentView_.get())
    contentView_->insertSubviewBelow(mainView, mainCView_.get());
  else
    contentView_->addSubview(mainView);
  if (MainVC->parentViewController() != this) addChildViewController(MainVC);
  installedMain_ = MainVC;
}

// ---- orientation ----

ui::OrientationMask SliderViewController::supportedInterfaceOrientations() const {
  // The cast sends negative codes to the default: -1 becomes the largest unsigned value and so
  // allows all but upside down, as 4 does.
  switch (static_cast<unsigned long>(orientation)) {
    case 0:
      return ui::orientation_mask::All;
    case 1:
      return ui::orientation_mask::Portrait;
    case 2:
      return ui::orientation_mask::LandscapeRight;
    case 3:
      return ui::orientation_mask::LandscapeLeft;
    default:
      return ui::orientation_mask::AllButUpsideDown;
  }
}

ui::InterfaceOrientation SliderViewController::preferredInterfaceOrientationForPresentation() const {
  switch (static_cast<unsigned long>(orientation)) {
    case 0:
    case 1:
      return ui::InterfaceOrientation::Portrait;
    case 2:
      return ui::InterfaceOrientation::LandscapeRight;
    case 3:
      return ui::InterfaceOrientation::LandscapeLeft;
    default:
      return ui::InterfaceOrientation::Unknown;
  }
}

// With a run loop the work is posted even from the main thread, so a caller must not expect
// orientation to have changed on return; without one it runs at once. The weak pointer lets a
// pending change lapse when the container is gone.
void SliderViewController::setScreenOrientation(long code) {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto apply = [weak, code] {
    auto self = std::static_pointer_cast<SliderViewController>(weak.lock());
    if (!self) return;
    self->orientation = code;
    // Presenting and dismissing a full-screen controller makes the platform
    // ask the container for its orientations again.
    auto blank = std::make_shared<ui::ViewController>();
    blank->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    blank->view()->setBackgroundColor(ui::Color::clear());
    self->presentViewController(blank, false);
    // The blank controller is dismissed only if it really was presented; otherwise the platform is
    // asked directly to rotate.
    if (self->presentedViewController() == blank)
      self->dismissViewControllerAnimated(false);
    else
      ui::ViewController::attemptRotationToDeviceOrientation();
  };
  if (runLoop_)
    runLoop_->post(std::move(apply));
  else
    apply();
}

// ---- exit ----

void SliderViewController::exitApplication() {
  // Asking isViewLoaded first keeps the exit from loading the view. Without a window the animation
  // changes nothing, and its completion still ends the app.
  ui::Window* window = isViewLoaded() ? view()->window() : nullptr;
  ui::View::animate(
      kExitDuration,
      [window] {
        if (!window) return;
        ui::Rect f = window->frame();
        window->setAlpha(0);
        window->setFrame({0, -f.height(), f.width(), f.height()});
      },
      [](bool) {
        if (auto* ctx = ui::UIContext::currentOrNull()) ctx->application().exit(0);
      });
}

// ---- start-up pages and checks ----

void SliderViewController::hiddenLunchImageWithResult(std::function<void(bool)> result) {
  LaunchPages::shared().hiddenLunchImageWithResult(std::move(result));
}

void SliderViewController::checkVersionAndStoreVersion() { checkVersion(); }

void SliderViewController::addFunction() {
  addFloatButton();
  auto& launch = LaunchPages::shared();
  // The container and both callbacks are set before the guide or start pages begin, so they are in
  // place from the first page on. Weak pointers keep the shared launch object from holding the
  // container alive.
  launch.setContainer(weak_from_this());
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  launch.alertPrivacyView = [weak] {
    if (auto self = std::static_pointer_cast<SliderViewController>(weak.lock())) self->alertPrivacyView();
  };
  launch.addFloatButton = [weak] {
    if (auto self = std::static_pointer_cast<SliderViewController>(weak.lock())) self->addFloatButton();
  };
  // With "is_guid_images" at 0 the && stops early: setIntroductionView is not called at all and
  // the start view is used.
  launch.showIntroductionView = configInt("is_guid_images") != 0 && setIntroductionView();
  if (launch.showIntroductionView) {
    launch.getAD();
    // No pages to show: nothing of the launch is left up.
    launch.launchPagesGone();
  } else {
    launch.addStartView();
  }
  getHongBao();
}

}  // namespace qvb
