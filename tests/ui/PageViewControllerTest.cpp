// The pager: one page at a time from its data source, the two neighbours
// kept ready, and the finger's turns told to the delegate; and the zoom of
// scroll views.

#include "UiFixture.h"
#include "ui/Animation.h"
#include "ui/PageViewController.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace qvb::ui::test {
namespace {

// Carries a number so that a test can tell which page it is holding.
class Numbered : public ViewController {
 public:
  explicit Numbered(int n) : n(n) {}
  int n;
};

// Serves numbered pages and writes the turns it is told about into a journal. The casts to
// Numbered hold because the pages given to the pager come from page().
class Pages : public PageViewControllerDataSource, public PageViewControllerDelegate {
 public:
  explicit Pages(int count) : count(count) {}
  ViewControllerPtr page(int n) {
    // Null marks both ends: with 3 pages, asking for -1 or 3 gives no neighbour. Inside the range
    // a new controller is made on each call, so pages are compared by number and not by address.
    if (n < 0 || n >= count) return nullptr;
    ++made;
    return std::make_shared<Numbered>(n);
  }
  ViewControllerPtr viewControllerBefore(PageViewController&, ViewController& p) override {
    return page(static_cast<Numbered&>(p).n - 1);
  }
  ViewControllerPtr viewControllerAfter(PageViewController&, ViewController& p) override {
    return page(static_cast<Numbered&>(p).n + 1);
  }
  void willTransitionTo(PageViewController&, const std::vector<ViewControllerPtr>& pending) override {
    journal.push_back("will " + std::to_string(static_cast<Numbered&>(*pending.at(0)).n));
  }
  void didFinishAnimating(PageViewController&, bool, const std::vector<ViewControllerPtr>& previous,
                          bool completed) override {
    // The entry names the page that was left, so a turn from 0 to 1 reads "did from 0". A turn
    // that was not completed names the page that stayed.
    journal.push_back("did from " + std::to_string(static_cast<Numbered&>(*previous.at(0)).n) +
                      (completed ? "" : " (taken back)"));
  }
  int count;
  int made = 0;
  std::vector<std::string> journal;
};

int shown(const PageViewController& pager) {
  return static_cast<Numbered&>(*pager.viewControllers().at(0)).n;
}

class PageViewControllerTest : public UiTest {
 protected:
  // Puts a pager on screen with the given page showing. The data source is set before the first
  // page, so the pager can ask it for the neighbours. This first page is set without animation and
  // leaves the journal empty.
  std::shared_ptr<PageViewController> showPager(const std::shared_ptr<Pages>& pages, int first) {
    // The 10 is the gap between pages, which shows up later in the paging offset as w + 10.
    auto pager = std::make_shared<PageViewController>(
        PageViewControllerTransitionStyle::Scroll, PageViewControllerNavigationOrientation::Horizontal, 10);
    pager->setDataSource(pages);
    pager->setDelegate(pages);
    window = std::make_shared<Window>();
    window->setRootViewController(pager);
    window->makeKeyAndVisible();
    pager->setViewControllers({pages->page(first)}, PageViewControllerNavigationDirection::Forward, false);
    return pager;
  }
  // Held by the fixture so that the window outlives showPager().
  std::shared_ptr<Window> window;
};

TEST_F(PageViewControllerTest, SwipesTurnThroughThePagesWithTheTwoNeighboursReady) {
  auto pages = std::make_shared<Pages>(3);
  auto pager = showPager(pages, 0);
  EXPECT_EQ(shown(*pager), 0);
  EXPECT_FALSE(pager->pageBefore());
  ASSERT_TRUE(pager->pageAfter());
  EXPECT_TRUE(pager->pageAfter()->isViewLoaded()) << "ready means built";
  EXPECT_EQ(pager->viewControllers()[0]->view()->frame(), pager->view()->bounds());

  EXPECT_FALSE(pager->testSwipe(PageViewControllerNavigationDirection::Reverse))
      << "nothing before the first";
  // The new page counts as shown as soon as the turn starts; the delegate hears of the end only
  // after the animation time has passed.
  ASSERT_TRUE(pager->testSwipe(PageViewControllerNavigationDirection::Forward));
  EXPECT_EQ(shown(*pager), 1);
  EXPECT_FALSE(pager->testSwipe(PageViewControllerNavigationDirection::Forward)) << "one turn at a time";
  EXPECT_EQ(pages->journal, (std::vector<std::string>{"will 1"}));
  loop.advance(Animation::kTransitionDuration);
  EXPECT_EQ(pages->journal, (std::vector<std::string>{"will 1", "did from 0"}));
  // The turn moved the neighbours along as well: 0 is now before and 2 after.
  EXPECT_EQ(static_cast<Numbered&>(*pager->pageBefore()).n, 0);
  EXPECT_EQ(static_cast<Numbered&>(*pager->pageAfter()).n, 2);
  EXPECT_EQ(pager->childViewControllers().size(), 1u) << "only the shown page is a child";
  EXPECT_EQ(pager->view()->subviews().size(), 1u);

  // A turn given up midway still announces its end, and the page it started from is shown again.
  ASSERT_TRUE(pager->testSwipe(PageViewControllerNavigationDirection::Forward, /*complete=*/false));
  loop.advance(Animation::kTransitionDuration);
  EXPECT_EQ(shown(*pager), 1);
  EXPECT_EQ(pages->journal.back(), "did from 1 (taken back)");
}

TEST_F(PageViewControllerTest, APanThatSettlesOnANeighbourTurnsToIt) {
  auto pages = std::make_shared<Pages>(3);
  auto pager = showPager(pages, 0);
  ASSERT_TRUE(pager->pagingScrollView());
  ScrollView& paging = *pager->pagingScrollView();
  const double w = pager->view()->bounds().width();
  // A page's own scroll view that cannot move sideways (a picture at its
  // smallest zoom) leaves the pan to the pages.
  auto inner = std::make_shared<ScrollView>(pager->view()->bounds());
  pager->viewControllers()[0]->view()->addSubview(inner);
  // The inner view has no content wider than itself, so the drag moves the pager by a page's width
  // and turns it. No loop.advance() is needed, since testDrag() has settled by the time it
  // returns.
  inner->testDrag({0, 0}, {w, 0});
  EXPECT_EQ(shown(*pager), 1);
  EXPECT_EQ(pages->journal, (std::vector<std::string>{"will 1", "did from 0"}));
  EXPECT_EQ(inner->contentOffset(), (Point{0, 0}));
  // The page before takes up 0 to w and the gap another 10, so the shown page begins at w + 10.
  EXPECT_EQ(paging.contentOffset(), (Point{w + 10, 0})) << "the shown page between its neighbours";

  // A short pan springs back: the turn is taken back.
  paging.testDrag(paging.contentOffset(), {paging.contentOffset().x + 50, 0});
  EXPECT_EQ(shown(*pager), 1);
  EXPECT_EQ(pages->journal.back(), "did from 1 (taken back)");
  // Back to the first, then past it: nothing is there.
  paging.testDrag(paging.contentOffset(), {paging.contentOffset().x - w, 0});
  EXPECT_EQ(shown(*pager), 0);
  EXPECT_EQ(pages->journal.back(), "did from 1");
  // There is no page before the first, so no turn begins and the last journal entry stays what it
  // was.
  paging.testDrag(paging.contentOffset(), {paging.contentOffset().x - w, 0});
  EXPECT_EQ(shown(*pager), 0);
  EXPECT_EQ(pages->journal.back(), "did from 1");

  // A page's scroll view with room to move sideways (zoomed in) keeps it.
  auto zoomed = std::make_shared<ScrollView>(pager->view()->bounds());
  // Twice the page's width leaves w of room to scroll, enough to take up the whole drag below.
  zoomed->setContentSize({2 * w, pager->view()->bounds().height()});
  pager->viewControllers()[0]->view()->addSubview(zoomed);
  zoomed->testDrag({0, 0}, {w, 0});
  EXPECT_EQ(zoomed->contentOffset(), (Point{w, 0}));
  EXPECT_EQ(shown(*pager), 0);
}

TEST_F(PageViewControllerTest, TheZoomingViewScalesBetweenItsLimits) {
  class Zoom : public ScrollViewDelegate {
   public:
    // Hands out a plain pointer while the delegate keeps ownership, so the delegate has to live as
    // long as the scroll view may zoom.
    View* viewForZoomingInScrollView(ScrollView&) override { return content.get(); }
    void scrollViewDidZoom(ScrollView&) override { ++zooms; }
    std::shared_ptr<View> content = std::make_shared<View>(Rect(0, 0, 100, 200));
    int zooms = 0;
  };
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 100, 200));
  auto zoom = std::make_shared<Zoom>();
  scroll->addSubview(zoom->content);
  // Only the upper limit is set; the lower one stays at 1, as the attempt to zoom to 0.1 shows.
  scroll->setMaximumZoomScale(3);
  scroll->setZoomScale(2);
  EXPECT_EQ(zoom->zooms, 0) << "no zooming view: nothing changes";
  scroll->setDelegate(zoom);

  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 2);
  // The 100 x 200 view doubles to 200 x 400, and the content size follows it so that the enlarged
  // view can be scrolled.
  EXPECT_EQ(zoom->content->frame(), (Rect{0, 0, 200, 400}));
  EXPECT_EQ(scroll->contentSize(), (Size{200, 400}));
  scroll->setZoomScale(2);
  EXPECT_EQ(zoom->zooms, 1) << "the same scale is no change";
  scroll->setZoomScale(9);
  EXPECT_EQ(scroll->zoomScale(), 3);
  scroll->setZoomScale(0.1);
  EXPECT_EQ(scroll->zoomScale(), 1);

  // A rectangle near the far corner: as large as allowed, the offset kept inside the content.
  scroll->zoomToRect({90, 190, 1, 1}, true);
  // Fitting a 1 x 1 rectangle would take a scale of 100 or more, so the limit of 3 applies. The
  // content is then 300 x 600 in a 100 x 200 view, which allows offsets up to (200, 400); the
  // rectangle's corner at (270, 570) lies beyond that and is pulled back.
  EXPECT_EQ(scroll->zoomScale(), 3);
  EXPECT_EQ(scroll->contentOffset(), (Point{200, 400}));
}

}  // namespace
}  // namespace qvb::ui::test
