/*
 * Shows one page controller at a time and turns to the neighbours its data source names. In scroll
 * style, show puts the page in a paging scroll view and prepareNeighbours fetches and loads the
 * pages on either side. A finger's pan arrives through Pan: panMoved tells the delegate which page
 * is coming, and panSettled picks a page by the offset and shows it. In the other style the page
 * sits directly in the view, and testSwipe asks the data source at the turn.
 */
#include "ui/PageViewController.h"

#include <cmath>

#include "ui/Animation.h"

namespace qvb::ui {

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation,
                                       double interPageSpacing)
    : style_(style), orientation_(orientation), spacing_(interPageSpacing) {}

// The paging scroll view's side of a finger's pan.
class PageViewController::Pan : public ScrollViewDelegate {
 public:
  explicit Pan(PageViewController& pager) : pager_(pager) {}
  void scrollViewWillBeginDragging(ScrollView&) override {
    // A drag that starts while testSwipe's turn is under way is not followed, so the delegate does
    // not hear of two turns at once.
    pager_.panning_ = !pager_.turning_;
    pager_.pending_ = nullptr;
  }
  void scrollViewDidScroll(ScrollView&) override { pager_.panMoved(); }
  void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
    // If the scroll view goes on decelerating, the offset is not final yet; the end of that calls
    // panSettled instead.
    if (!willDecelerate) pager_.panSettled();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { pager_.panSettled(); }

 private:
  // The pager owns this, and the scroll view holds it weakly.
  PageViewController& pager_;
};

void PageViewController::viewDidLoad() {
  if (style_ == PageViewControllerTransitionStyle::Scroll) {
    paging_ = std::make_shared<ScrollView>(view()->bounds());
    paging_->setPagingEnabled(true);
    paging_->setShowsHorizontalScrollIndicator(false);
    paging_->setShowsVerticalScrollIndicator(false);
    pan_ = std::make_shared<Pan>(*this);
    paging_->setDelegate(pan_);
    // Under the pager's own views (bars, counters) that subclasses add.
    view()->insertSubview(paging_, 0);
  }
  // A page set before the view loaded was only remembered, so it is put in place now.
  if (!shown_.empty()) show(shown_.front());
}

void PageViewController::viewDidLayoutSubviews() { placePage(); }

// The distance from one page's start to the next along the paging axis: a 320-point width with
// spacing 20 gives 340.
double PageViewController::pitch() {
  const Rect bounds = view()->bounds();
  return (orientation_ == PageViewControllerNavigationOrientation::Horizontal ? bounds.width()
                                                                              : bounds.height()) +
         spacing_;
}

void PageViewController::placePage() {
  if (shown_.empty() || !isViewLoaded()) return;
  const ViewPtr& pageView = shown_.front()->view();
  const Rect bounds = view()->bounds();
  if (!paging_) {
    pageView->setFrame(bounds);
    return;
  }
  // One slot a page: the one before (if any), the shown one, the one after.
  const bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
  // With a step of 340, a shown slot of 1 and a page after it, the page starts at 340 and the
  // content is 3 * 340 = 1020 wide. The scroll view is a step wide, so paging stops line up with
  // the slots and the spacing falls past the page's edge.
  const double step = pitch();
  const double at = shownSlot() * step;
  const int slots = shownSlot() + 1 + (after_ ? 1 : 0);
  paging_->setFrame(horizontal ? Rect(0, 0, step, bounds.height()) : Rect(0, 0, bounds.width(), step));
  paging_->setContentSize(horizontal ? Size{slots * step, bounds.height()}
                                     : Size{bounds.width(), slots * step});
  pageView->setFrame(horizontal ? Rect(at, 0, bounds.width(), bounds.height())
                                : Rect(0, at, bounds.width(), bounds.height()));
  // During a pan the offset belongs to the finger, and setting it would pull the page back.
  if (!panning_) paging_->setContentOffset(horizontal ? Point{at, 0} : Point{0, at});
}

void PageViewController::panMoved() {
  if (!paging_) return;
  // Outside a pan the pages stand where the pager put them.
  if (!panning_) {
    placePage();
    return;
  }
  const Point offset = paging_->contentOffset();
  // How far the finger has moved from the shown page's resting place: positive heads for the page
  // after, negative for the one before.
  const double moved =
      (orientation_ == PageViewControllerNavigationOrientation::Horizontal ? offset.x : offset.y) -
      shownSlot() * pitch();
  ViewControllerPtr heading = moved > 0 ? after_ : moved < 0 ? before_ : nullptr;
  // The delegate hears of each heading once, not at every scroll step; reversing past the resting
  // place announces the other neighbour.
  if (!heading || heading == pending_) return;
  pending_ = heading;
  if (auto d = delegate()) d->willTransitionTo(*this, {heading});
}

void PageViewController::panSettled() {
  if (!panning_ || !paging_) return;
  // Cleared before show or placePage runs, since placePage leaves the offset alone while a pan is
  // on.
  panning_ = false;
  const Point offset = paging_->contentOffset();
  const double at = orientation_ == PageViewControllerNavigationOrientation::Horizontal ? offset.x : offset.y;
  // Rounds to the nearest slot: with a pitch of 340, an offset of 520 is 1.53 and gives slot 2,
  // while 500 is 1.47 and gives slot 1.
  const long slot = std::lround(at / pitch());
  // A copy of the pointer, as show replaces both neighbours.
  ViewControllerPtr target = slot > shownSlot() ? after_ : slot < shownSlot() ? before_ : nullptr;
  const bool told = pending_ != nullptr;
  pending_ = nullptr;
  std::vector<ViewControllerPtr> previous = shown_;
  // Keep this alive while its delegate runs.
  auto self = shared_from_this();
  if (target)
    show(target);
  else
    placePage();
  // A delegate told that a turn was coming also hears that it ended, even if the page stayed.
  if (!target && !told) return;
  if (auto d = delegate()) d->didFinishAnimating(*this, true, previous, target != nullptr);
}

// Makes `page` the only shown one, dropping the others first. Without a loaded view it is just
// remembered, and viewDidLoad calls this again. Neighbours are fetched before placePage, because
// the slot positions depend on them.
void PageViewController::show(const ViewControllerPtr& page) {
  for (const auto& old : shown_) {
    if (old == page) continue;
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  shown_ = {page};
  if (!isViewLoaded()) return;
  // A page that is already a child keeps its view where it is and is not added twice.
  if (page->parentViewController() != this) {
    addChildViewController(page);
    if (paging_)
      paging_->addSubview(page->view());
    else
      // Under the pager's own views (bars, counters) that subclasses add.
      view()->insertSubview(page->view(), 0);
    page->didMoveToParentViewController(this);
  }
  prepareNeighbours();
  placePage();
}

void PageViewController::prepareNeighbours() {
  // Cleared first, so neighbours of the previous page never outlast it when there is no data
  // source.
  before_ = after_ = nullptr;
  if (style_ != PageViewControllerTransitionStyle::Scroll || shown_.empty()) return;
  if (auto source = dataSource()) {
    before_ = source->viewControllerBefore(*this, *shown_.front());
    after_ = source->viewControllerAfter(*this, *shown_.front());
  }
  // Ready means built: a swipe shows a page that has already started.
  for (const auto& page : {before_, after_})
    if (page) page->loadViewIfNeeded();
}

// Only the first page is used, and an empty list or a null first page changes nothing. The page is
// swapped at once even when animated; the flag merely delays the completion.
void PageViewController::setViewControllers(std::vector<ViewControllerPtr> pages,
                                            PageViewControllerNavigationDirection /*direction*/,
                                            bool animated, std::function<void(bool finished)> completion) {
  if (pages.empty() || !pages.front()) return;
  show(pages.front());
  if (!completion) return;
  if (animated)
    Animation::after(Animation::kTransitionDuration,
                     [completion = std::move(completion)] { completion(true); });
  else
    completion(true);
}

// Plays a whole swipe without a finger. Returns false while an earlier turn runs or if there is no
// page that way. With `complete` false the delegate hears the start and the end, but the page
// stays.
bool PageViewController::testSwipe(PageViewControllerNavigationDirection direction, bool complete) {
  if (turning_ || shown_.empty()) return false;
  bool forward = direction == PageViewControllerNavigationDirection::Forward;
  ViewControllerPtr target = forward ? after_ : before_;
  // The page curl style asks for the page only when the finger turns.
  if (style_ != PageViewControllerTransitionStyle::Scroll) {
    auto source = dataSource();
    if (source)
      target = forward ? source->viewControllerAfter(*this, *shown_.front())
                       : source->viewControllerBefore(*this, *shown_.front());
  }
  if (!target) return false;
  auto self = std::static_pointer_cast<PageViewController>(shared_from_this());
  if (auto d = delegate()) d->willTransitionTo(*this, {target});
  std::vector<ViewControllerPtr> previous = shown_;
  if (complete) show(target);
  turning_ = true;
  // The timer must not keep the pager alive; if it is gone by then, the end goes unreported.
  std::weak_ptr<PageViewController> weak = self;
  Animation::after(Animation::kTransitionDuration, [weak, previous, complete] {
    auto pager = weak.lock();
    if (!pager) return;
    pager->turning_ = false;
    if (auto d = pager->delegate()) d->didFinishAnimating(*pager, true, previous, complete);
  });
  return true;
}

}  // namespace qvb::ui
