#pragma once
// A container that shows one page (a child controller) at a time and turns
// to the page before or after, which its data source makes on demand. The
// scroll style keeps the two neighbours of the shown page ready (their
// views loaded), and no more; its page lies on a paging scroll view with
// room for them, a page and the spacing apart, so a finger's pan that
// settles on a neighbour turns to it (the delegate hears of the turn's
// start as the pan heads for a page, and of its end once the pan has
// settled). testSwipe stands for a finger in tests and calls the delegate
// as the platform would; its turn ends after Animation::kTransitionDuration
// on the run loop. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace qvb::ui {

class PageViewController;

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

// Every member answers none unless overridden.
class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  virtual ViewControllerPtr viewControllerBefore(PageViewController& pager, ViewController& page) {
    return nullptr;
  }
  virtual ViewControllerPtr viewControllerAfter(PageViewController& pager, ViewController& page) {
    return nullptr;
  }
};

// Every member does nothing unless overridden.
class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  // A turn by the finger is about to start towards these pages.
  virtual void willTransitionTo(PageViewController& pager, const std::vector<ViewControllerPtr>& pending) {}
  // A turn's animation ended; `completed` false when the finger took it back.
  virtual void didFinishAnimating(PageViewController& pager, bool finished,
                                  const std::vector<ViewControllerPtr>& previous, bool completed) {}
};

class PageViewController : public ViewController {
 public:
  PageViewController(PageViewControllerTransitionStyle style,
                     PageViewControllerNavigationOrientation orientation, double interPageSpacing = 0);
  std::string className() const override { return "UIPageViewController"; }

  PageViewControllerTransitionStyle transitionStyle() const { return style_; }
  PageViewControllerNavigationOrientation navigationOrientation() const { return orientation_; }
  double interPageSpacing() const { return spacing_; }

  // Non-owning; one that has gone is skipped.
  void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }

  // Shows the first of `pages` (one page at a time here). The delegate hears
  // nothing; the completion runs after the turn (at once unanimated).
  void setViewControllers(std::vector<ViewControllerPtr> pages,
                          PageViewControllerNavigationDirection direction, bool animated,
                          std::function<void(bool finished)> completion = {});
  const std::vector<ViewControllerPtr>& viewControllers() const { return shown_; }
  // The pages kept ready beside the shown one (scroll style), if any.
  const ViewControllerPtr& pageBefore() const { return before_; }
  const ViewControllerPtr& pageAfter() const { return after_; }
  // The scroll style's paging scroll view, which holds the shown page; none
  // before the view loads or in the page curl style.
  const std::shared_ptr<ScrollView>& pagingScrollView() const { return paging_; }

  // ---- Test driver: the finger ----
  // A swipe to the next (Forward) or previous page. False, with nothing
  // told, when there is no such page or a turn is under way. With `complete`
  // false the finger takes the turn back: the delegate hears of the start
  // and of an end that did not complete.
  bool testSwipe(PageViewControllerNavigationDirection direction, bool complete = true);

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

 private:
  class Pan;
  void show(const ViewControllerPtr& page);
  void prepareNeighbours();
  void placePage();
  // Where the pages stand along the paging axis.
  double pitch();
  int shownSlot() const { return before_ ? 1 : 0; }
  void panMoved();
  void panSettled();

  PageViewControllerTransitionStyle style_;
  PageViewControllerNavigationOrientation orientation_;
  double spacing_;
  std::weak_ptr<PageViewControllerDataSource> dataSource_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
  std::vector<ViewControllerPtr> shown_;
  ViewControllerPtr before_, after_;
  bool turning_ = false;
  std::shared_ptr<ScrollView> paging_;
  std::shared_ptr<Pan> pan_;
  // While a finger pans the pages: the page it heads for, once told.
  bool panning_ = false;
  ViewControllerPtr pending_;
};

}  // namespace qvb::ui
