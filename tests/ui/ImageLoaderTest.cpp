/*
 * Runs the image loader against a local HTTP server and checks where a picture comes from: memory,
 * disk or the network. The server counts requests, so a test can prove that a cache answered or
 * that an address was never fetched. Network and disk answers come back through the test's run
 * loop, so a test starts a load and then waits on the loop until its completion has run. Other
 * cases cover limits on size and scheme, newer loads replacing older ones for one target, and
 * views that show a placeholder meanwhile.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <optional>

#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "ui/Button.h"
#include "ui/ImageLoader.h"
#include "ui/ImageView.h"
#include "ui/UIContext.h"

namespace qvb::ui {
namespace {

// The same size gives the same bytes each time, so a test can call this again to learn the length
// the server sent.
std::string png(int w, int h) {
  auto bytes =
      Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 128))->pngData();
  return {bytes.begin(), bytes.end()};
}

// Noise does not compress: the PNG is about as long as its pixels.
std::string noisyPng(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::uint32_t x = 12345;
  // The state is unsigned and wraps by design. Bytes are taken from bit 16 up because the low bits
  // of such a generator repeat after very few steps.
  for (auto& b : rgba) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  auto bytes = Image::fromRGBA(w, h, rgba)->pngData();
  return {bytes.begin(), bytes.end()};
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  ImageLoaderTest() {
    auto& s = server.server();
    s.Get("/a.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(png(8, 6), "image/png");
    });
    s.Get("/b.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(png(3, 3), "image/png");
    });
    s.Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 404;
      res.set_content(png(8, 6), "image/png");  // a picture, but not the one asked for
    });
    s.Get("/page.html", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("<html>not a picture</html>", "text/html");
    });
    // 200 x 200 pixels of noise are about 160,000 bytes, more than the 100,000 allowed by the
    // loader with limits below.
    s.Get("/big.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(noisyPng(200, 200), "image/png");
    });
    // Even uncompressed this is only 60,000 bytes, so it passes the byte cap; its 15,000 pixels
    // are what exceeds a cap of 10,000.
    s.Get("/wide.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content(png(500, 30), "image/png");
    });
    // A chunked answer announces no length, so the cap can only be applied to the bytes as they
    // come in.
    s.Get("/chunked.png", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
        std::string body = noisyPng(200, 200);
        sink.write(body.data(), body.size());
        sink.done();
        return true;
      });
    });
    // The routes are registered before the server starts answering.
    server.start();
  }

  // Waits for the load's completion; the image or null.
  ImagePtr load(ImageLoader& loader, const std::string& url) {
    std::optional<ImagePtr> result;
    // The optional separates "not finished" from "finished with no picture", which is a null
    // inside it. The callback writes to a local, so the wait below must see it run before this
    // returns.
    loader.loadImage(url, {}, [&](ImagePtr image) { result = image; });
    EXPECT_TRUE(t.loop().waitUntil([&] { return result.has_value(); }));
    return result.value_or(nullptr);
  }

  test::LocalHttpServer server;
  // Atomic because the handlers run on the server's threads while the tests read the count on
  // their own.
  std::atomic<int> requests{0};
  test::TempDir other;
  // Declared last and so destroyed first, while the server is still there.
  test::TestContext t;
};

TEST_F(ImageLoaderTest, LoadsDecodesAndKeepsThePictureInMemoryAndOnDisk) {
  ImageLoader& loader = ImageLoader::shared();
  const std::string url = server.url("/a.png");
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  std::optional<ImagePtr> result;
  loader.loadImage(
      url, [&](std::int64_t received, std::int64_t expected) { progress.emplace_back(received, expected); },
      [&](ImagePtr image) { result = image; });
  // The completion does not run inside the call when the picture has to be fetched.
  EXPECT_FALSE(result);
  ASSERT_TRUE(t.loop().waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->pixelWidth(), 8);
  ASSERT_FALSE(progress.empty());
  const auto size = static_cast<std::int64_t>(png(8, 6).size());
  // The last report has everything received, with the expected total equal to the file's length.
  EXPECT_EQ(progress.back(), std::make_pair(size, size));
  EXPECT_EQ(loader.imageFromMemoryCache(url), *result);
  EXPECT_TRUE(loader.diskImageExistsNow(url));
  EXPECT_EQ(loader.diskCachePath(url).parent_path(), t.ctx().sandbox().caches() / "ImageCache");

  // From memory: at once, with no request.
  ImagePtr again;
  loader.loadImage(url, {}, [&](ImagePtr image) { again = image; });
  // The same image object is back before the loop has run again, so a memory hit completes within
  // the call.
  EXPECT_EQ(again, *result);
  EXPECT_EQ(requests, 1);
}

TEST_F(ImageLoaderTest, ADiskHitSendsNoRequestAndTheAnswerComesLater) {
  ImageLoader& loader = ImageLoader::shared();
  const std::string url = server.url("/a.png");
  ASSERT_TRUE(load(loader, url));
  // Emptying memory leaves the disk copy as the only one, so the load below has to come from
  // there.
  loader.clearMemory();
  std::optional<bool> stored;
  loader.diskImageExists(url, [&](bool s) { stored = s; });
  EXPECT_FALSE(stored);
  ASSERT_TRUE(t.loop().waitUntil([&] { return stored.has_value(); }));
  EXPECT_TRUE(*stored);

  auto image = load(loader, url);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelHeight(), 6);
  // Still the one request that first fetched the picture.
  EXPECT_EQ(requests, 1);

  loader.clearMemory();
  EXPECT_TRUE(loader.clearDisk());
  EXPECT_FALSE(loader.diskImageExistsNow(url));
  EXPECT_TRUE(load(loader, url));
  // With both caches emptied the server is asked again.
  EXPECT_EQ(requests, 2);
}

TEST_F(ImageLoaderTest, WhatIsNoAcceptablePictureCompletesWithNone) {
  // A loader of its own, with small limits and a cache directory apart from the shared one.
  ImageLoader loader(t.loop(), t.ctx().globalQueue(), t.ctx().httpClient(), other / "cache",
                     ImageLoader::Limits{100'000, 10'000, 10});
  struct Case {
    const char* name;
    std::string url;
    int requests;  // sent for it
  };
  const Case cases[] = {
      {"404 with a picture body", server.url("/missing.png"), 1},
      {"not a picture", server.url("/page.html"), 1},
      {"over the byte cap by its length", server.url("/big.png"), 1},
      {"over the byte cap as it arrives", server.url("/chunked.png"), 1},
      {"over the pixel cap", server.url("/wide.png"), 1},
      {"file", "file:///etc/passwd", 0},
      {"javascript", "javascript:alert(1)", 0},
      {"data", "data:image/png;base64,AAAA", 0},
      {"ftp", "ftp://127.0.0.1/a.png", 0},
      {"not an address", "a.png", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = requests;
    EXPECT_FALSE(load(loader, c.url));
    // A refused scheme or malformed address must fail before anything is sent, while the others
    // may cost one request and no retry. None may leave a trace in either cache.
    EXPECT_EQ(requests - before, c.requests);
    EXPECT_FALSE(loader.diskImageExistsNow(c.url));
    EXPECT_FALSE(loader.imageFromMemoryCache(c.url));
  }
  // After all those failures the same loader still fetches a picture that is within its limits.
  EXPECT_TRUE(load(loader, server.url("/a.png")));
}

TEST_F(ImageLoaderTest, ANewerLoadForTheSameTargetWins) {
  ImageLoader& loader = ImageLoader::shared();
  // Only the address of this variable matters: with a slot number it identifies a target.
  int view = 0;
  std::vector<std::string> completed;
  loader.loadImage({&view, 0}, server.url("/a.png"), {}, [&](ImagePtr) { completed.push_back("a"); });
  loader.loadImage({&view, 0}, server.url("/b.png"), {}, [&](ImagePtr) { completed.push_back("b"); });
  // Another slot of the same object is another target.
  loader.loadImage({&view, 1}, server.url("/a.png"), {}, [&](ImagePtr) { completed.push_back("a1"); });
  // Three loads begin but two completions are expected, since the second load takes over slot 0
  // from the first.
  ASSERT_TRUE(t.loop().waitUntil([&] { return completed.size() == 2; }));
  // Whatever else was in flight has landed in the caches by now.
  ASSERT_TRUE(t.loop().waitUntil([&] { return loader.diskImageExistsNow(server.url("/a.png")); }));
  // Gives a completion from the replaced load its chance to run, so that its absence means
  // something.
  t.loop().runUntilIdle();
  // Loads for different targets may finish in either order.
  std::sort(completed.begin(), completed.end());
  EXPECT_EQ(completed, (std::vector<std::string>{"a1", "b"}));

  // A cancelled load never completes, even from a cache.
  loader.clearMemory();
  bool ran = false;
  loader.loadImage({&view, 0}, server.url("/a.png"), {}, [&](ImagePtr) { ran = true; });
  loader.cancel({&view, 0});
  std::optional<ImagePtr> other;
  // A second load is run to its end after the cancelled one, so the loop has had time to deliver a
  // completion that should not come.
  loader.loadImage(server.url("/b.png"), {}, [&](ImagePtr image) { other = image; });
  ASSERT_TRUE(t.loop().waitUntil([&] { return other.has_value(); }));
  t.loop().runUntilIdle();
  EXPECT_FALSE(ran);
}

TEST_F(ImageLoaderTest, ViewsShowThePlaceholderUntilThePictureArrives) {
  ImageLoader& loader = ImageLoader::shared();
  auto placeholder = Image::fromRGBA(1, 1, std::vector<std::uint8_t>(4, 0));
  auto view = std::make_shared<ImageView>();
  bool done = false;
  loader.setImage(view, server.url("/a.png"), placeholder, [&](ImagePtr) { done = true; });
  // The placeholder is set within the call, before the loop has run.
  EXPECT_EQ(view->image(), placeholder);
  ASSERT_TRUE(t.loop().waitUntil([&] { return done; }));
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->pixelWidth(), 8);

  // A failure keeps the placeholder; a button's state gets its own image.
  done = false;
  loader.setImage(view, server.url("/missing.png"), placeholder, [&](ImagePtr) { done = true; });
  ASSERT_TRUE(t.loop().waitUntil([&] { return done; }));
  // The view held the 8-pixel picture before this load, so the placeholder had replaced it at once
  // and the 404 changed nothing after that.
  EXPECT_EQ(view->image(), placeholder);

  auto button = std::make_shared<Button>();
  done = false;
  loader.setImage(button, server.url("/b.png"), ControlState::Selected, placeholder,
                  [&](ImagePtr) { done = true; });
  EXPECT_EQ(button->imageForState(ControlState::Selected), placeholder);
  ASSERT_TRUE(t.loop().waitUntil([&] { return done; }));
  EXPECT_EQ(button->imageForState(ControlState::Selected)->pixelWidth(), 3);
  // Only the state named in the call is touched.
  EXPECT_FALSE(button->imageForState(ControlState::Normal));
}

TEST_F(ImageLoaderTest, AViewThatWentAwayIsLeftAlone) {
  ImageLoader& loader = ImageLoader::shared();
  bool done = false;
  {
    auto view = std::make_shared<ImageView>();
    // The view's last owner here goes at the end of this scope, with the load still under way. The
    // completion runs all the same and is given the picture, which is what sets the flag.
    loader.setImage(view, server.url("/a.png"), nullptr, [&](ImagePtr image) { done = image != nullptr; });
  }
  ASSERT_TRUE(t.loop().waitUntil([&] { return done; }));
}

// With a loader in the process, a picture decoded while others stay decoded
// reuses the pages of one that went, rather than faulting in fresh ones (a
// 1200 x 1200 picture is about 1,400 pages).
TEST_F(ImageLoaderTest, ADecodeWhileOthersAreKeptReusesThePagesOfOneThatWent) {
  const std::string bytes = png(1200, 1200);
  // Counts only this thread's minor faults, so work on the server's or the loader's threads does
  // not blur the figure.
  auto faults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  ImagePtr kept = Image::fromData(bytes);
  ASSERT_TRUE(kept);
  // Decodes a second picture and drops it at once, leaving its memory to be taken up by the next
  // decode while the first stays alive.
  Image::fromData(bytes).reset();
  const long before = faults();
  ImagePtr next = Image::fromData(bytes);
  ASSERT_TRUE(next);
  // The pixels alone are 1200 x 1200 x 4 = 5,760,000 bytes, so a decode into fresh memory with 4
  // KB pages would fault far more than 300 times. The margin leaves room for the decoder's own
  // small needs.
  EXPECT_LT(faults() - before, 300);
}

}  // namespace
}  // namespace qvb::ui
