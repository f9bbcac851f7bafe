#include "ui/PageViewController.h"

#include "ui/Animation.h"

namespace qvb::ui {

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation,
                                       double interPageSpacing)
    : style_(style), orientation_(orientation), spacing_(interPageSpacing) {}

void PageViewController::viewDidLoad() {
  if (!shown_.empty()) show(shown_.front());
}

void PageViewController::viewDidLayoutSubviews() { placePage(); }

void PageViewController::placePage() {
  if (shown_.empty() || !isViewLoaded()) return;
  const ViewPtr& pageView = shown_.front()->view();
  pageView->setFrame(view()->bounds());
}

void PageViewController::show(const ViewControllerPtr& page) {
  for (const auto& old : shown_) {
    if (old == page) continue;
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  shown_ = {page};
  if (!isViewLoaded()) return;
  if (page->parentViewController() != this) {
    addChildViewController(page);
    // Under the pager's own views (bars, counters) that subclasses add.
    view()->insertSubview(page->view(), 0);
    page->didMoveToParentViewController(this);
  }
  placePage();
  prepareNeighbours();
}

void PageViewController::prepareNeighbours() {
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
