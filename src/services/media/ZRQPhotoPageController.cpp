/*
 * Shows a list of photos as swipeable pages under a title bar and a counter. The static
 * pageController builds the pager, makes it its own data source and delegate, and presents it;
 * viewDidLoad then sets the first page and builds the bars. Swipes ask for neighbours by the index
 * stored on each photo, and didFinishAnimating brings the counter and title up to date. The back
 * button ends in hidden(), which dismisses the pager and tells the delegate.
 */
#include "services/media/ZRQPhotoPageController.h"

#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/Transition.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb {

namespace {

constexpr double kSlideDuration = 0.3;

// Falls back to the first window when none is key, and gives null when the app has no window.
std::shared_ptr<ui::Window> appWindow() {
  auto& app = ui::Application::shared();
  if (auto key = app.keyWindow()) return key;
  return app.windows().empty() ? nullptr : app.windows().front();
}

}  // namespace

std::shared_ptr<ZRQPhotoPageController> ZRQPhotoPageController::pageController(
    std::vector<ZRQPhotoPtr> photos, long selectIndex, std::weak_ptr<ZRQPhotoPageControllerDelegate> delegate,
    int orientation) {
  auto pager = std::make_shared<ZRQPhotoPageController>(std::move(photos), selectIndex, std::move(delegate));
  // The pager is its own data source and delegate; weak pointers keep it from owning itself.
  pager->setDataSource(std::weak_ptr<ui::PageViewControllerDataSource>(pager));
  pager->setDelegate(std::weak_ptr<ui::PageViewControllerDelegate>(pager));
  // Set before presenting, because the supported and preferred orientations are computed from this
  // code.
  pager->setOrientation(orientation);
  auto window = appWindow();
  ui::ViewControllerPtr root = window ? window->rootViewController() : nullptr;
  if (!root) return nullptr;
  // The window's push transition supplies the movement, so the presentation below is not animated;
  // hidden() mirrors it from the left.
  ui::addTransition(*window, {"push", "fromRight", kSlideDuration});
  pager->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  root->presentViewController(pager, false);
  // Refused (the root presents something already): nothing shows.
  if (!pager->presentingViewController()) return nullptr;
  return pager;
}

// Photos must be non-null and each object should appear once: the position is stored on the photo
// itself, so an object listed at 0 and 2 would end with index 2 and its neighbours would be looked
// up from there.
ZRQPhotoPageController::ZRQPhotoPageController(std::vector<ZRQPhotoPtr> photos, long selectIndex,
                                               std::weak_ptr<ZRQPhotoPageControllerDelegate> delegate)
    : ui::PageViewController(ui::PageViewControllerTransitionStyle::Scroll,
                             ui::PageViewControllerNavigationOrientation::Horizontal, 10),
      photos_(std::move(photos)),
      aDelegate_(std::move(delegate)) {
  for (std::size_t i = 0; i < photos_.size(); ++i) photos_[i]->index_ = static_cast<long>(i);
  // An index outside the list shows the first picture.
  selectIndex_ = selectIndex >= 0 && static_cast<std::size_t>(selectIndex) < photos_.size() ? selectIndex : 0;
  if (!photos_.empty()) {
    auto& first = photos_[static_cast<std::size_t>(selectIndex_)];
    auto from = first->imageView();
    // Only a photo whose source view still exists and has an image gets the opening animation.
    // ZRQPhotoView clears the flag when it starts that animation.
    first->isFirst_ = from && from->image();
  }
}

// observed_ is a raw pointer, set only when a notification centre was found; that centre has to
// outlive the pager.
ZRQPhotoPageController::~ZRQPhotoPageController() {
  if (observed_) observed_->removeObserver(observer_);
}

ui::OrientationMask ZRQPhotoPageController::supportedInterfaceOrientations() const {
  switch (orientation_) {
    case 1:
      return ui::orientation_mask::Portrait;
    case 2:
      return ui::orientation_mask::LandscapeRight;
    default:
      return ui::orientation_mask::AllButUpsideDown;
  }
}

// Keep in step with supportedInterfaceOrientations: each orientation named here is part of the
// mask for the same code.
ui::InterfaceOrientation ZRQPhotoPageController::preferredInterfaceOrientationForPresentation() const {
  switch (orientation_) {
    case 0:
    case 1:
    case 3:
      return ui::InterfaceOrientation::Portrait;
    case 2:
      return ui::InterfaceOrientation::LandscapeRight;
    default:
      return ui::InterfaceOrientation::Unknown;
  }
}

double ZRQPhotoPageController::portraitBarTop() const { return ui::isNotchedScreen() ? 30 : 20; }

// Takes a zero-based index: 0 of three photos gives "1/3".
std::string ZRQPhotoPageController::counterText(long index) const {
  return std::to_string(index + 1) + "/" + std::to_string(photos_.size());
}

std::string ZRQPhotoPageController::presentationEvent(bool animated) const {
  return ui::PageViewController::presentationEvent(animated) + " " + counterText(selectIndex_);
}

void ZRQPhotoPageController::viewDidLoad() {
  ui::PageViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  ui::View::animate(0.25, [&] { view()->setBackgroundColor(ui::Color::black()); });

  if (auto* center = ui::UIContext::current().notifications()) {
    // Weak, because the centre keeps the callback: a strong pointer would hold the pager alive and
    // its destructor, which removes the observer, would not run.
    std::weak_ptr<ZRQPhotoPageController> weak =
        std::static_pointer_cast<ZRQPhotoPageController>(shared_from_this());
    observed_ = center;
    observer_ = center->addObserver(ui::Application::kDidChangeStatusBarOrientationNotification,
                                    [weak](const fnd::Notification& note) {
                                      if (auto self = weak.lock()) self->statusBarOrientationChange(note);
                                    });
  }

  // viewControllers() stays empty without photos, and currentViewer() then returns null.
  if (!photos_.empty())
    setViewControllers({viewerAt(selectIndex_)}, ui::PageViewControllerNavigationDirection::Forward, false);

  double width = view()->bounds().width(), height = view()->bounds().height();
  // barTop_ is kept as a field because viewDidLayoutSubviews applies it again at every layout;
  // statusBarOrientationChange is the other place that sets it.
  barTop_ = ui::isLandscape(ui::Application::shared().deviceOrientation()) ? 0 : portraitBarTop();
  navView_ = std::make_shared<ui::View>(ui::Rect(0, barTop_, width, kBarHeight));
  navView_->setBackgroundColor(ui::Color::clear());
  view()->addSubview(navView_);

  imgTitleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, width, kBarHeight));
  imgTitleLabel_->setTextColor(ui::Color::white());
  imgTitleLabel_->setFont(ui::Font::systemFont(18));
  imgTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
  navView_->addSubview(imgTitleLabel_);

  backBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, kBackWidth, kBarHeight));
  // An image without a title: a person (and qvb-app's events) knows it by this.
  backBtn_->setAccessibilityIdentifier("backBtn");
  if (const fnd::Bundle* bundle = ui::UIContext::current().bundle())
    backBtn_->setImage(ui::Image::named(*bundle, "backBtn.png", ui::Screen::main().scale()));
  std::weak_ptr<ZRQPhotoPageController> weak =
      std::static_pointer_cast<ZRQPhotoPageController>(shared_from_this());
  // A strong capture would form a cycle through the pager, its button and this action.
  backBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->hidden();
  });
  navView_->addSubview(backBtn_);

  pageLabel_ = std::make_shared<ui::TracedLabel>(
      ui::Rect(0, height - kCounterBottom - kCounterHeight, width, kCounterHeight));
  pageLabel_->setTextColor(ui::Color::white());
  pageLabel_->setTextAlignment(ui::TextAlignment::Center);
  pageLabel_->setTraceName("photo counter");
  pageLabel_->setText(counterText(selectIndex_));
  view()->addSubview(pageLabel_);
}

void ZRQPhotoPageController::viewDidLayoutSubviews() {
  ui::PageViewController::viewDidLayoutSubviews();
  // A layout pass before viewDidLoad has built the bars has nothing to place; navView_ stands for
  // all three parts.
  if (!navView_) return;
  double width = view()->bounds().width(), height = view()->bounds().height();
  navView_->setFrame({0, barTop_, width, kBarHeight});
  imgTitleLabel_->setFrame({0, 0, width, kBarHeight});
  pageLabel_->setFrame({0, height - kCounterBottom - kCounterHeight, width, kCounterHeight});
}

void ZRQPhotoPageController::setTitles(std::vector<std::string> titles) {
  titles_ = std::move(titles);
  if (!titles_.empty() && imgTitleLabel_) imgTitleLabel_->setText(titles_.front());
}

// Null outside the list is what tells the page view that there is no further page. With three
// photos, the page before index 0 asks for -1 and the page after index 2 asks for 3, and both get
// null.
std::shared_ptr<ZRQPhotoViewerController> ZRQPhotoPageController::viewerAt(long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= photos_.size()) return nullptr;
  // The page gets this pager as a weak delegate, so a page does not keep the pager alive.
  auto self = std::static_pointer_cast<ZRQPhotoPageController>(shared_from_this());
  return ZRQPhotoViewerController::viewerController(photos_[static_cast<std::size_t>(index)],
                                                    std::weak_ptr<ZRQPhotoViewerControllerDelegate>(self));
}

std::shared_ptr<ZRQPhotoViewerController> ZRQPhotoPageController::currentViewer() const {
  if (viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<ZRQPhotoViewerController>(viewControllers().front());
}

ui::ViewControllerPtr ZRQPhotoPageController::viewControllerBefore(ui::PageViewController&,
                                                                   ui::ViewController& page) {
  // The neighbour is found from the given page's photo, not from selectIndex_, which stays at the
  // opening position.
  auto* viewer = dynamic_cast<ZRQPhotoViewerController*>(&page);
  auto photo = viewer ? viewer->photo() : nullptr;
  return photo ? viewerAt(photo->index() - 1) : nullptr;
}

ui::ViewControllerPtr ZRQPhotoPageController::viewControllerAfter(ui::PageViewController&,
                                                                  ui::ViewController& page) {
  auto* viewer = dynamic_cast<ZRQPhotoViewerController*>(&page);
  auto photo = viewer ? viewer->photo() : nullptr;
  return photo ? viewerAt(photo->index() + 1) : nullptr;
}

void ZRQPhotoPageController::willTransitionTo(ui::PageViewController&,
                                              const std::vector<ui::ViewControllerPtr>& pending) {
  // A page that was left zoomed comes back in at its fitted size.
  for (const auto& page : pending)
    if (auto viewer = std::dynamic_pointer_cast<ZRQPhotoViewerController>(page)) viewer->clearZoomScale();
}

void ZRQPhotoPageController::didFinishAnimating(ui::PageViewController&, bool,
                                                const std::vector<ui::ViewControllerPtr>& previous, bool) {
  if (previous.empty()) return;
  // Both flags are ignored: counter, title and delegate call follow the page that is current now,
  // however the swipe ended.
  auto viewer = currentViewer();
  auto photo = viewer ? viewer->photo() : nullptr;
  if (!photo) return;
  long index = photo->index();
  if (pageLabel_) pageLabel_->setText(counterText(index));
  if (imgTitleLabel_ && static_cast<std::size_t>(index) < titles_.size())
    imgTitleLabel_->setText(titles_[static_cast<std::size_t>(index)]);
  if (auto d = aDelegate_.lock()) d->pageControllerDidShowPhoto(*this, photo);
}

void ZRQPhotoPageController::viewerControllerWillShowPhoto(ZRQPhotoViewerController&,
                                                           const ZRQPhotoPtr& photo) {
  if (auto d = aDelegate_.lock()) d->pageControllerWillShowPhoto(*this, photo);
}

// The notification's object carries the new orientation as a number. Landscape puts the bar at the
// top edge and portrait below the status bar; any other value returns early, leaving the bar and
// the zoom as they are.
void ZRQPhotoPageController::statusBarOrientationChange(const fnd::Notification& note) {
  auto orientation = static_cast<ui::InterfaceOrientation>(fnd::integerValue(&note.object));
  if (ui::isLandscape(orientation))
    barTop_ = 0;
  else if (orientation == ui::InterfaceOrientation::Portrait)
    barTop_ = portraitBarTop();
  else
    return;
  if (navView_) navView_->setY(barTop_);
  // The shown page fits its picture to the turned screen again.
  std::weak_ptr<ZRQPhotoViewerController> viewer = currentViewer();
  // Posted so that the refit runs after the current notification has been handled. The page is
  // held weakly, since it may be swiped away or closed before then.
  ui::UIContext::current().runLoop().post([viewer] {
    if (auto v = viewer.lock()) v->clearZoomScale();
  });
}

void ZRQPhotoPageController::hidden() {
  // A second tap on the back button must not dismiss again or report the closing twice.
  if (hiding_) return;
  hiding_ = true;
  // Dismissing may drop the last outside reference to the pager, and aDelegate_ and `*this` are
  // still used after it.
  auto self = shared_from_this();
  ui::Application::shared().setStatusBarHidden(false);
  // Added before the dismissal, which is itself not animated; a view that is on no window closes
  // without the transition.
  if (auto* window = view()->window()) ui::addTransition(*window, {"push", "fromLeft", kSlideDuration});
  dismissViewControllerAnimated(false);
  // Comes last, because the browser lets go of itself in this call.
  if (auto d = aDelegate_.lock()) d->pageControllerDidHidden(*this);
}

}  // namespace qvb
