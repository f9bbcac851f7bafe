// The photo browser's pictures in the app: fetched from addresses through the
// shared image loader, against a server on 127.0.0.1.

#include <atomic>

#include "services/media/ImageLoaderPhotoSource.h"
#include "services/media/PhotoBrowserFixture.h"
#include "support/LocalHttpServer.h"
#include "ui/ImageLoader.h"

namespace qvb::test {
namespace {

class PhotoBrowserPicturesTest : public PhotoBrowserTest {
 protected:
  PhotoBrowserPicturesTest() {
    // None installed: the app's own source.
    PhotoImageSource::setCurrent(nullptr);
    server.server().Get("/a.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      auto png = pictureOf(40, 30)->pngData();
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.server().Get("/gone.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 404;
    });
    server.start();
  }

  // The browser's first page once its picture or its reload button shows.
  std::shared_ptr<ZRQPhotoView> shownOn(const std::string& path) {
    pager = open({server.url(path)});
    if (!pager) return nullptr;
    auto view = photoViewOf(pager->currentViewer());
    if (!view) return nullptr;
    EXPECT_TRUE(tc.loop().waitUntil(
        [&] { return view->imageView()->image() != nullptr || !view->failButton()->isHidden(); }));
    return view;
  }

  std::shared_ptr<ZRQPhotoPageController> pager;
  LocalHttpServer server;
  std::atomic<int> requests{0};
};

TEST_F(PhotoBrowserPicturesTest, TheAppsSourceIsTheImageLoaders) {
  EXPECT_TRUE(std::dynamic_pointer_cast<ImageLoaderPhotoSource>(PhotoImageSource::current()));
}

TEST_F(PhotoBrowserPicturesTest, APictureIsFetchedWithTheRingThenFromDiskWithoutRingOrRequest) {
  auto view = shownOn("/a.png");
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->imageView()->image());
  EXPECT_EQ(view->imageView()->image()->size(), (ui::Size{40, 30}));
  EXPECT_TRUE(view->progressView()->isHidden());
  EXPECT_DOUBLE_EQ(view->progressView()->progress(), 1) << "the server gave the length";
  EXPECT_EQ(requests, 1);

  // Closed and opened again after the memory went: the disk answers.
  pager->backBtn()->sendActions(ui::ControlEvent::TouchUpInside);
  tc.loop().advance(1);
  ui::ImageLoader::shared().clearMemory();
  auto again = shownOn("/a.png");
  ASSERT_TRUE(again && again->imageView()->image());
  EXPECT_DOUBLE_EQ(again->progressView()->progress(), 0) << "no ring ran";
  EXPECT_TRUE(again->progressView()->isHidden());
  EXPECT_EQ(requests, 1);
}

TEST_F(PhotoBrowserPicturesTest, APictureTheServerRefusesOffersTheReload) {
  auto view = shownOn("/gone.png");
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->failButton()->isHidden());
  EXPECT_FALSE(view->imageView()->image());
}

}  // namespace
}  // namespace qvb::test
