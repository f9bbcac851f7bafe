// The photo browser: opening, paging with its counter and titles, fitting
// and zooming, loading with the ring and the reload button, rotation and
// closing.

#include "services/media/PhotoBrowserFixture.h"

namespace qvb::test {
namespace {

// No server stands behind these addresses; the fake source only records them.
const std::vector<std::string> kThree = {"http://127.0.0.1/a.png", "http://127.0.0.1/b.png",
                                         "http://127.0.0.1/c.png"};

// open() drops its own reference on return, so the weak pointer shows whether anything else still
// holds the browser.
TEST_F(PhotoBrowserTest, AnEmptyListShowsNothingAndLeavesTheStatusBar) {
  EXPECT_EQ(open({}), nullptr);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
  EXPECT_FALSE(weakBrowser.lock()) << "nothing keeps a browser that did not show";
}

TEST_F(PhotoBrowserTest, ThreePicturesWithTwoTitlesPageWithTheirCounterAndKeepTheLastTitle) {
  auto pager = open(kThree, 0, {"first", "second"});
  ASSERT_TRUE(pager);
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  // The slide is a transition on the window, which is why the presentation itself is traced as not
  // animated.
  EXPECT_TRUE(traces.contains("transition push fromRight 0.3 UIWindow"));
  EXPECT_TRUE(traces.contains("present ZRQPhotoPageController animated=0 1/3"));
  EXPECT_EQ(pager->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
  EXPECT_EQ(pager->pageLabel()->text(), "1/3");
  EXPECT_EQ(pager->imgTitleLabel()->text(), "first");
  EXPECT_EQ(pager->view()->backgroundColor(), ui::Color::black());
  EXPECT_FALSE(pager->pageBefore());
  // The visible page asks first, then the one after it. The first page has none before it, and the
  // third picture is not asked for yet.
  EXPECT_EQ(images->asked, (std::vector<std::string>{kThree[0], kThree[1]}))
      << "the page and its one neighbour";

  ASSERT_TRUE(swipe(*pager));
  EXPECT_EQ(pager->pageLabel()->text(), "2/3");
  EXPECT_EQ(pager->imgTitleLabel()->text(), "second");
  // Two neighbours at most: the pages before and after, each for its picture.
  auto before = std::dynamic_pointer_cast<ZRQPhotoViewerController>(pager->pageBefore());
  auto after = std::dynamic_pointer_cast<ZRQPhotoViewerController>(pager->pageAfter());
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->photo()->index(), 0);
  EXPECT_EQ(after->photo()->index(), 2);

  ASSERT_TRUE(swipe(*pager));
  EXPECT_EQ(pager->pageLabel()->text(), "3/3");
  EXPECT_EQ(pager->imgTitleLabel()->text(), "second") << "no third title: the label keeps its text";
  EXPECT_FALSE(pager->pageAfter());
  EXPECT_FALSE(swipe(*pager)) << "no wrap-around";
  // Going back still works after the refused swipe, so hitting the end leaves the pager usable.
  EXPECT_TRUE(swipe(*pager, false));
  EXPECT_EQ(pager->pageLabel()->text(), "2/3");
}

TEST_F(PhotoBrowserTest, TheFirstIndexNamesThePageAndOneOutsideTheListShowsTheFirst) {
  // Indexes count from 0 and the counter from 1, so 1 reads "2/3". With three pictures 3 is the
  // first index past the end, and like -1 and 99 it falls back to the first page.
  const std::pair<long, const char*> cases[] = {{1, "2/3"}, {2, "3/3"}, {3, "1/3"}, {-1, "1/3"}, {99, "1/3"}};
  for (const auto& [index, counter] : cases) {
    auto pager = open(kThree, index);
    ASSERT_TRUE(pager) << index;
    EXPECT_EQ(pager->pageLabel()->text(), counter) << index;
    // The root can present only one controller, so each browser has to be gone before the next one
    // opens.
    pager->hidden();
    tc.loop().advance(1);
  }
  auto single = open({kThree[0]});
  EXPECT_EQ(single->pageLabel()->text(), "1/1");
  EXPECT_FALSE(single->pageBefore());
  EXPECT_FALSE(single->pageAfter());
}

TEST_F(PhotoBrowserTest, APictureIsFittedWithoutDistortionOrShownAtItsOwnSizeCentred) {
  // The screen is 375 x 667.
  struct Case {
    // Sizes scale to fit but never grow, and origins are rounded down. 100 x 50 stays: (375 - 100)
    // / 2 = 137.5 gives 137. 750 x 300 is halved to 375 x 150, and (667 - 150) / 2 = 258.5 gives
    // 258. 200 x 2000 scales by 667 / 2000 to a width of 66.7, and (375 - 66.7) / 2 = 154.15 gives
    // 154.
    int w, h;
    ui::Rect frame;
  } cases[] = {
      {100, 50, {137, 308, 100, 50}},    // smaller: its own size
      {750, 300, {0, 258, 375, 150}},    // wider: the width fills
      {200, 2000, {154, 0, 66.7, 667}},  // taller: the height fills
  };
  for (const auto& c : cases) {
    auto pager = open({kThree[0]});
    auto view = photoViewOf(pager->currentViewer());
    ASSERT_TRUE(view);
    ASSERT_EQ(images->loads.size(), 1u);
    images->loads[0].completion(pictureOf(c.w, c.h));
    // The frame is worked out in layout, so layout has to run between the answer and the
    // measurements.
    view->layoutIfNeeded();
    ui::Rect f = view->imageView()->frame();
    EXPECT_NEAR(f.x(), c.frame.x(), 0.01) << c.w;
    EXPECT_NEAR(f.y(), c.frame.y(), 0.01) << c.w;
    EXPECT_NEAR(f.width(), c.frame.width(), 0.05) << c.w;
    EXPECT_NEAR(f.height(), c.frame.height(), 0.05) << c.w;
    EXPECT_FALSE(view->imageView()->isHidden());
    // At zoom 1 the content is just the picture, without the margins that centre it.
    EXPECT_EQ(view->scrollView()->contentSize(), f.size);
    pager->hidden();
    tc.loop().advance(1);
    // Emptied so that loads[0] is the load of the next case's browser.
    images->loads.clear();
  }
}

TEST_F(PhotoBrowserTest, ADoubleTapZoomsToThreeAroundTheTapAndASecondBackToOne) {
  auto pager = open(kThree);
  auto view = photoViewOf(pager->currentViewer());
  // Halved, this picture is 375 x 667 and fills the screen exactly, so a tap has the same
  // coordinates in the picture as on the screen.
  images->loads[0].completion(pictureOf(750, 1334));
  view->layoutIfNeeded();
  auto scroll = view->scrollView();
  EXPECT_EQ(scroll->maximumZoomScale(), 3);
  EXPECT_EQ(scroll->decelerationRate(), ui::ScrollView::kDecelerationRateFast);
  EXPECT_FALSE(scroll->showsHorizontalScrollIndicator() || scroll->showsVerticalScrollIndicator());

  ASSERT_TRUE(view->doubleTap()->testTap({100, 200}));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
  // The tapped point (the middle of its 1 x 1 rectangle) comes to the middle of the screen.
  EXPECT_NEAR(scroll->contentOffset().x, 100.5 * 3 - 375 / 2.0, 0.01);
  // The offsets come to 301.5 - 187.5 = 114 and 601.5 - 333.5 = 268. Both lie inside the 1125 x
  // 2001 content, so no edge shifts them.
  EXPECT_NEAR(scroll->contentOffset().y, 200.5 * 3 - 667 / 2.0, 0.01);
  EXPECT_EQ(view->imageView()->frame().size, (ui::Size{1125, 2001}));

  ASSERT_TRUE(view->doubleTap()->testTap({100, 200}));
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
}

TEST_F(PhotoBrowserTest, TurningThePageResetsTheZoomOfTheIncomingPage) {
  auto pager = open(kThree);
  // The neighbour is built before it is shown, so it can be zoomed while still off screen.
  auto next = photoViewOf(pager->pageAfter());
  ASSERT_TRUE(next);
  // The second load is the neighbour's, as the visible page asks first.
  images->loads[1].completion(pictureOf(375, 667));
  next->scrollView()->setZoomScale(2.5);
  ASSERT_DOUBLE_EQ(next->scrollView()->zoomScale(), 2.5);
  // Calls testSwipe directly, without advancing the loop: the zoom must be reset by the turn
  // itself, not once the animation has ended.
  ASSERT_TRUE(pager->testSwipe(ui::PageViewControllerNavigationDirection::Forward));
  EXPECT_DOUBLE_EQ(next->scrollView()->zoomScale(), 1);
}

TEST_F(PhotoBrowserTest, TheRingFollowsTheDownloadAndAFailureOffersAReloadWithoutRingForAPictureOnDisk) {
  auto pager = open({kThree[0]});
  auto view = photoViewOf(pager->currentViewer());
  auto ring = view->progressView();
  EXPECT_FALSE(ring->isHidden()) << "not on disk";
  EXPECT_EQ(ring->frame().size, (ui::Size{60, 60}));
  ASSERT_EQ(images->loads.size(), 1u);
  // This reference is good only until another load is pushed, which may move the vector's storage.
  // After the reload the entries are reached by index instead.
  auto& load = images->loads[0];
  // A total of -1 stands for an unknown length, so no fraction can be formed.
  load.progress(0, -1);
  EXPECT_EQ(ring->progress(), 0) << "no length: 0 until done";
  load.progress(25, 100);
  EXPECT_DOUBLE_EQ(ring->progress(), 0.25);
  // 500 of 100 would be 5; the ring stops at 1.
  load.progress(500, 100);
  EXPECT_DOUBLE_EQ(ring->progress(), 1) << "clamped";

  // A null picture is how a source reports failure.
  load.completion(nullptr);
  EXPECT_TRUE(ring->isHidden());
  auto fail = view->failButton();
  EXPECT_FALSE(fail->isHidden());
  EXPECT_EQ(fail->currentTitle(), "重新加载");
  EXPECT_EQ(fail->center(), view->bounds().center());
  EXPECT_EQ(fail->layer().borderWidth, 1);
  EXPECT_EQ(fail->cornerRadius(), 5);

  // Tapped, it starts again; now the picture is on disk, so no ring.
  images->onDisk.insert(kThree[0]);
  fail->sendActions(ui::ControlEvent::TouchUpInside);
  // The button goes at the tap, before the loop has delivered the disk answer.
  EXPECT_TRUE(fail->isHidden());
  tc.loop().runUntilIdle();
  EXPECT_TRUE(ring->isHidden());
  // A picture on disk is still fetched through load(); being stored only spares it the ring.
  ASSERT_EQ(images->loads.size(), 2u);
  // An answer of the first load, late, changes nothing.
  images->loads[0].completion(nullptr);
  // Were the outdated failure accepted, the reload button would appear while the second load is
  // still running.
  EXPECT_TRUE(fail->isHidden());
  images->loads[1].completion(pictureOf(10, 10));
  view->layoutIfNeeded();
  EXPECT_FALSE(view->imageView()->isHidden());
  EXPECT_TRUE(fail->isHidden());
}

TEST_F(PhotoBrowserTest, AnEntryThatIsNoAddressKeepsItsPlaceAndItsPageStaysEmpty) {
  // A number, a text that is no address and a null each become a photo without a url. Dropping
  // them would shift the later pictures against their titles and the counter.
  auto photos =
      ZRQPhoto::photosWithAddresses(fnd::Value::array({"http://127.0.0.1/a.png", 7, "not a url", nullptr}));
  ASSERT_EQ(photos.size(), 4u);
  EXPECT_TRUE(photos[0]->url());
  EXPECT_FALSE(photos[1]->url() || photos[2]->url() || photos[3]->url());

  auto pager = open({"not a url", kThree[1]});
  auto view = photoViewOf(pager->currentViewer());
  EXPECT_TRUE(view->imageView()->isHidden());
  EXPECT_TRUE(view->progressView()->isHidden());
  // A photo without a url never reaches the image source, not even with the question about the
  // disk.
  EXPECT_EQ(images->asked, (std::vector<std::string>{kThree[1]})) << "only the neighbour loads";
}

TEST_F(PhotoBrowserTest, TitlesFromAPageValue) {
  using V = fnd::Value;
  EXPECT_EQ(ZRQPhotoBrowser::titlesFromValue(V("one")), (std::vector<std::string>{"one"}));
  // An entry that is not text becomes an empty title, so "c" stays with the third picture.
  EXPECT_EQ(ZRQPhotoBrowser::titlesFromValue(V::array({"a", 2, "c"})),
            (std::vector<std::string>{"a", "", "c"}));
  // Null, a number and an object give no titles at all, unlike a single text, which becomes a list
  // of one.
  EXPECT_TRUE(ZRQPhotoBrowser::titlesFromValue(V()).empty());
  EXPECT_TRUE(ZRQPhotoBrowser::titlesFromValue(V(3)).empty());
  EXPECT_TRUE(ZRQPhotoBrowser::titlesFromValue(V::object()).empty());
}

TEST_F(PhotoBrowserTest, TheOrientationCodeDecidesWhereTheBrowserTurns) {
  namespace m = ui::orientation_mask;
  // Codes 0 and 3 behave alike. An unlisted code such as 9 allows the same turns but names no
  // preferred orientation.
  struct Case {
    int code;
    ui::OrientationMask mask;
    ui::InterfaceOrientation preferred;
  } cases[] = {{1, m::Portrait, ui::InterfaceOrientation::Portrait},
               {2, m::LandscapeRight, ui::InterfaceOrientation::LandscapeRight},
               {0, m::AllButUpsideDown, ui::InterfaceOrientation::Portrait},
               {3, m::AllButUpsideDown, ui::InterfaceOrientation::Portrait},
               {9, m::AllButUpsideDown, ui::InterfaceOrientation::Unknown}};
  for (const auto& c : cases) {
    auto pager = open(kThree, 0, {}, c.code);
    EXPECT_EQ(pager->supportedInterfaceOrientations(), c.mask) << c.code;
    EXPECT_EQ(pager->preferredInterfaceOrientationForPresentation(), c.preferred) << c.code;
    EXPECT_TRUE(pager->shouldAutorotate());
    // Presenting has already turned the screen to landscape; holding the device upright must not
    // turn it back, as the mask leaves portrait out.
    if (c.code == 2) {
      EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
      ui::Application::shared().rotateDevice(ui::InterfaceOrientation::Portrait);
      EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    }
    if (c.code == 1) {
      ui::Application::shared().rotateDevice(ui::InterfaceOrientation::LandscapeLeft);
      EXPECT_EQ(ui::Application::shared().statusBarOrientation(), ui::InterfaceOrientation::Portrait);
      // Puts the device upright again, so the next case does not start from landscape.
      ui::Application::shared().rotateDevice(ui::InterfaceOrientation::Portrait);
    }
    pager->hidden();
    tc.loop().advance(1);
  }
}

TEST_F(PhotoBrowserTest, TurningToLandscapeMovesTheTitleBarToTheTopEdgeAndBack) {
  auto pager = open(kThree);
  EXPECT_EQ(pager->navView()->frame(), (ui::Rect{0, 20, 375, 44}));
  auto& app = ui::Application::shared();
  app.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(pager->navView()->y(), 0);
  // Tried from landscape on purpose: the bar is at 0 there, so a wrong move to its portrait place
  // at 20 would show.
  app.setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
  EXPECT_EQ(pager->navView()->y(), 0) << "upside down changes nothing";
  app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(pager->navView()->y(), 20);
}

class NotchedPhotoBrowserTest : public PhotoBrowserTest {
 protected:
  // This taller screen is the one treated as notched, which moves the title bar from 20 to 30 in
  // portrait.
  NotchedPhotoBrowserTest() : PhotoBrowserTest("375x812@3x") {}
};

TEST_F(NotchedPhotoBrowserTest, TheTitleBarKeepsThirtyPointsOnANotchedScreen) {
  auto pager = open(kThree);
  EXPECT_EQ(pager->navView()->y(), 30);
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(pager->navView()->y(), 0);
  ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(pager->navView()->y(), 30);
}

// Both callbacks write into one journal, so a test can check their order as well as their number.
class Recorder : public ZRQPhotoBrowserDelegate {
 public:
  void photoBrowserDidShowPhoto(ZRQPhotoBrowser&, const ZRQPhotoPtr& photo) override {
    journal.push_back("did show " + std::to_string(photo->index()));
  }
  void photoBrowserDidHidden(ZRQPhotoBrowser&) override { journal.push_back("hidden"); }
  std::vector<std::string> journal;
};

TEST_F(PhotoBrowserTest, TheBackButtonShowsTheStatusBarSlidesOutAndReleasesTheBrowser) {
  auto recorder = std::make_shared<Recorder>();
  auto browser = ZRQPhotoBrowser::make();
  browser->setPhotos(ZRQPhoto::photosWithAddresses(fnd::Value::array({kThree[0], kThree[1]})));
  browser->setDelegate(recorder);
  browser->show();
  std::weak_ptr<ZRQPhotoBrowser> weak = browser;
  // Gives up the test's only strong reference; from here the browser lives by its own hold on
  // itself.
  browser.reset();
  ASSERT_TRUE(weak.lock()) << "it keeps itself while shown";
  auto pager = std::dynamic_pointer_cast<ZRQPhotoPageController>(root->presentedViewController());
  ASSERT_TRUE(pager);
  swipe(*pager);
  std::weak_ptr<ZRQPhotoPageController> weakPager = pager;
  // Forgets the opening slide, so that only the closing one is searched.
  traces.clear();

  pager->backBtn()->sendActions(ui::ControlEvent::TouchUpInside);
  // The test's own reference would otherwise keep the pager alive and the weak check below would
  // fail.
  pager.reset();
  tc.loop().advance(1);
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
  EXPECT_TRUE(traces.contains("transition push fromLeft 0.3 UIWindow"));
  EXPECT_FALSE(root->presentedViewController());
  // The opening page is not reported, only the one swiped to; "hidden" comes last.
  EXPECT_EQ(recorder->journal, (std::vector<std::string>{"did show 1", "hidden"}));
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(weakPager.lock());
  EXPECT_TRUE(window->layer().transitions.empty()) << "gone after its time";
}

TEST_F(PhotoBrowserTest, ABrowserThatCannotPresentLeavesTheStatusBarAndEnds) {
  // The root is now busy with another controller, so the browser finds no place to present itself.
  root->presentViewController(std::make_shared<ui::ViewController>(), false);
  auto browser = ZRQPhotoBrowser::make();
  browser->setPhotos(ZRQPhoto::photosWithAddresses(fnd::Value::array({kThree[0]})));
  browser->show();
  EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
  // The test still holds the browser, so a weak pointer could not show its end; isAlive() tells
  // whether it has let go of itself.
  EXPECT_FALSE(browser->isAlive());
}

}  // namespace
}  // namespace qvb::test
