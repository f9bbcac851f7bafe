// The home page's pictures over real HTTP: formats at their sizes, failures
// keeping the placeholder and completing once, the newest address on a
// reused view, the memory cache, and the caps (4096 pixels, 10 MB).

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "foundation/GlobalQueue.h"
#include "foundation/HttpClient.h"
#include "pages/HomePictures.h"
#include "pages/PictureCells.h"
#include "support/LocalHttpServer.h"
#include "support/SilentHost.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string png(int w, int h) {
  auto bytes = ui::Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200))
                   ->pngData();
  return {bytes.begin(), bytes.end()};
}

class HomePicturesTest : public ::testing::Test {
 protected:
  HomePicturesTest() {
    auto& s = server.server();
    auto serve = [this, &s](const std::string& path, std::string body, const std::string& type,
                            int status = 200) {
      s.Get(path, [this, body, type, status](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.status = status;
        res.set_content(body, type);
      });
    };
    const auto fixtures = sourceDir() / "tests/ui/fixtures";
    serve("/a.png", png(8, 6), "image/png");
    serve("/b.png", png(3, 3), "image/png");
    serve("/a.jpg", fileText(fixtures / "tiny.jpg"), "image/jpeg");
    serve("/a.gif", fileText(sourceDir() / "resources/refresh.gif"), "image/gif");
    serve("/missing.png", png(8, 6), "image/png", 404);
    serve("/page.png", "<html>not a picture</html>", "text/html");
    static const std::string huge = png(5000, 5000);  // made once: it takes seconds
    serve("/huge.png", huge, "image/png");
    // A picture the decoder reads, carried in a body over 10 MB.
    serve("/padded.png", png(4, 4) + std::string(11u << 20, '\0'), "image/png");
    s.Get("/cut.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      const std::string body = png(40, 40);
      res.set_content_provider(body.size(), "image/png", [body](size_t, size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size() / 2);
        return false;  // the connection drops halfway
      });
    });
    server.start();
  }

  // Sets the address on `view` and waits for its one completion.
  ui::ImagePtr show(const std::shared_ptr<ui::ImageView>& view, const std::string& path,
                    const ui::ImagePtr& placeholder = nullptr) {
    int completions = 0;
    ui::ImagePtr got;
    setHomeImage(view, server.url(path), placeholder, [&](ui::ImagePtr image) {
      ++completions;
      got = std::move(image);
    });
    // A bound, not a wait: the 5000 x 5000 picture decodes slowly on a busy
    // machine.
    EXPECT_TRUE(t.loop().waitUntil([&] { return completions > 0; }, 60));
    t.loop().runUntilIdle();
    EXPECT_EQ(completions, 1) << path;
    return got;
  }

  LocalHttpServer server;
  std::atomic<int> requests{0};
  TestContext t;
};

TEST_F(HomePicturesTest, FormatsShowAtTheirSizesAndFailuresKeepThePlaceholder) {
  auto placeholder = ui::Image::fromRGBA(1, 1, std::vector<std::uint8_t>(4, 0));
  struct Case {
    const char* path;
    int width, height;  // 0: no picture, the placeholder stays
  };
  const Case cases[] = {
      {"/a.png", 8, 6},    {"/a.jpg", 9, 4},   {"/a.gif", 200, 100},  {"/missing.png", 0, 0},
      {"/page.png", 0, 0}, {"/cut.png", 0, 0}, {"/padded.png", 0, 0}, {"/huge.png", 4096, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto view = std::make_shared<ui::ImageView>();
    ui::ImagePtr got = show(view, c.path, placeholder);
    if (c.width == 0) {
      EXPECT_FALSE(got);
      EXPECT_EQ(view->image(), placeholder);
    } else {
      ASSERT_TRUE(got);
      EXPECT_EQ(view->image(), got);
      EXPECT_EQ(got->pixelWidth(), c.width);
      EXPECT_EQ(got->pixelHeight(), c.height);
    }
  }
}

TEST_F(HomePicturesTest, AReusedRowPictureShowsItsNewestAddressAndACachedOneSendsNothing) {
  ImgRowCollectionViewCell cell;
  cell.setModel({server.url("/a.png"), ""});
  cell.setModel({server.url("/b.png"), ""});
  ASSERT_TRUE(t.loop().waitUntil([&] { return cell.imgView()->image()->pixelWidth() == 3; }));
  t.loop().runUntilIdle();
  // The replaced address never lands on the view, nor in the cache.
  EXPECT_EQ(cell.imgView()->image()->pixelWidth(), 3);
  EXPECT_FALSE(ui::ImageLoader::shared().imageFromMemoryCache(server.url("/a.png")));

  const int before = requests;
  cell.setModel({server.url("/b.png"), ""});
  EXPECT_EQ(cell.imgView()->image()->pixelWidth(), 3);  // from memory, at once
  t.loop().runUntilIdle();
  EXPECT_EQ(requests, before);
}

TEST_F(HomePicturesTest, InlinePicturesAreThumbnailsOrNone) {
  const InlinePictureSource source{t.ctx().httpClient(), t.ctx().globalQueue(), t.loop()};
  auto load = [&](const std::string& url, long long maxPoints, double scale) {
    bool done = false;
    ui::ImagePtr got;
    inlinePicture(source, url, maxPoints, scale, [&](ui::ImagePtr image) {
      EXPECT_FALSE(done);
      done = true;
      got = std::move(image);
    });
    EXPECT_FALSE(done);                                         // never before it returns
    EXPECT_TRUE(t.loop().waitUntil([&] { return done; }, 60));  // the 5000 x 5000 one is slow
    return got;
  };
  struct Case {
    const char* path;
    long long maxPoints;
    double scale;
    double width, height;  // points; 0: none
  };
  const Case cases[] = {
      {"/a.gif", 30, 2, 30, 15}, {"/a.gif", 500, 1, 200, 100},  // never enlarged
      {"/a.png", 0, 2, 0, 0},    {"/missing.png", 30, 2, 0, 0}, {"/page.png", 30, 2, 0, 0},
      {"/cut.png", 30, 2, 0, 0}, {"/padded.png", 30, 2, 0, 0},  {"/huge.png", 100000, 1, 4096, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ui::ImagePtr got = load(server.url(c.path), c.maxPoints, c.scale);
    if (c.width == 0) {
      EXPECT_FALSE(got);
    } else {
      ASSERT_TRUE(got);
      EXPECT_DOUBLE_EQ(got->size().width, c.width);
      EXPECT_DOUBLE_EQ(got->size().height, c.height);
    }
  }
  EXPECT_FALSE(load("file:///etc/passwd", 30, 2));
}

TEST_F(HomePicturesTest, InlinePicturesOnAStalledHostHoldBackNeitherTheQueueNorAFastPicture) {
  // The app's queue has one worker: a fetch waiting there would hold back
  // every decode and every other task. The client runs its transfers apart.
  SilentHost stalled;
  fnd::GlobalQueue appQueue(1);
  fnd::GlobalQueue transfers(16);
  fnd::HttpClient http(t.loop(), transfers);
  const InlinePictureSource source{http, appQueue, t.loop()};
  int stalledAnswers = 0;
  for (int i = 0; i < 8; ++i)
    inlinePicture(source, stalled.url("/p" + std::to_string(i) + ".png"), 30, 2,
                  [&](const ui::ImagePtr&) { ++stalledAnswers; });
  ui::ImagePtr fast;
  inlinePicture(source, server.url("/a.gif"), 30, 2, [&](ui::ImagePtr image) { fast = std::move(image); });
  std::atomic<bool> queueRan{false};
  appQueue.async([&] {
    queueRan = true;
    t.loop().post([] {});  // wakes the waiting loop
  });
  // Far below the stalled pictures' 10 s.
  EXPECT_TRUE(t.loop().waitUntil([&] { return fast && queueRan; }, 5));
  EXPECT_EQ(stalledAnswers, 0);
}

}  // namespace
}  // namespace qvb::test
