/*
 * Puts a photo browser on a root controller in a test window and replaces the image source with
 * one the test controls. Opening a browser asks the fake whether a picture is on disk; that answer
 * comes through the run loop, while a load waits until the test calls its stored callbacks. The
 * fake must be installed before a browser opens, and the loop must run before results are read.
 * Pages, views and traces are then inspected through the presented pager.
 */
#pragma once
// The photo browser over a window, with the image library played by the
// test: it records what was asked and answers when told.

#include <gtest/gtest.h>

#include <set>

#include "services/media/PhotoImageSource.h"
#include "services/media/ZRQPhotoBrowser.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb::test {

class FakeImages : public PhotoImageSource {
 public:
  // Holds the callbacks of one load, so a test can report progress, finish loads in any order, or
  // answer an outdated one late.
  struct Load {
    std::string url;
    Progress progress;
    Completion completion;
  };
  // Whether the key is stored is settled at the time of the question; adding it to onDisk
  // afterwards does not change an answer already posted.
  void isOnDisk(const std::string& key, std::function<void(bool)> answer) override {
    asked.push_back(key);
    bool stored = onDisk.count(key) > 0;
    // The cache answers later, on the main queue.
    AppContext::current().runLoop().post([answer, stored] { answer(stored); });
  }
  void load(const fnd::Url& url, Progress progress, Completion completion) override {
    loads.push_back({url.absoluteString(), std::move(progress), std::move(completion)});
  }
  std::set<std::string> onDisk;
  std::vector<std::string> asked;
  std::vector<Load> loads;
};

// Four bytes a pixel, all 200: a 100 x 50 picture takes 20000 bytes.
inline ui::ImagePtr pictureOf(int width, int height) {
  return ui::Image::fromRGBA(width, height,
                             std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200));
}

class PhotoBrowserTest : public ::testing::Test {
 protected:
  // The profile chooses the screen, for example "375x812@3x"; left empty, the tests get 375 x 667
  // points.
  explicit PhotoBrowserTest(std::string profile = {})
      : tc({}, TestContext::testSettings(), {}, 4, std::move(profile)) {
    PhotoImageSource::setCurrent(images);
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // A browser on these addresses, shown; the pager it presented.
  std::shared_ptr<ZRQPhotoPageController> open(const std::vector<std::string>& urls, long index = 0,
                                               std::vector<std::string> titles = {}, int orientation = 0) {
    fnd::Value list = fnd::Value::array();
    for (const auto& u : urls) list.push_back(u);
    auto browser = ZRQPhotoBrowser::make();
    browser->setPhotos(ZRQPhoto::photosWithAddresses(list));
    browser->setInitSelectIndex(index);
    browser->setTitles(std::move(titles));
    browser->setOrientation(orientation);
    browser->show();
    // Kept weakly, so the fixture does not prolong the browser's life and a test can see whether
    // it was released.
    weakBrowser = browser;
    // Delivers the posted disk answers, so the first loads are recorded when this returns.
    tc.loop().runUntilIdle();
    return std::dynamic_pointer_cast<ZRQPhotoPageController>(root->presentedViewController());
  }

  static std::shared_ptr<ZRQPhotoView> photoViewOf(const ui::ViewControllerPtr& page) {
    auto viewer = std::dynamic_pointer_cast<ZRQPhotoViewerController>(page);
    return viewer ? viewer->photoView() : nullptr;
  }

  // A swipe to the next or previous page, to its end.
  bool swipe(ZRQPhotoPageController& pager, bool forward = true) {
    // False when there is no page on that side. The loop then advances past the page animation.
    bool turned = pager.testSwipe(forward ? ui::PageViewControllerNavigationDirection::Forward
                                          : ui::PageViewControllerNavigationDirection::Reverse);
    tc.loop().advance(1);
    return turned;
  }

  TestContext tc;
  std::shared_ptr<FakeImages> images = std::make_shared<FakeImages>();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  std::weak_ptr<ZRQPhotoBrowser> weakBrowser;
  LogCapture traces{LogCapture::Trace};
};

}  // namespace qvb::test
