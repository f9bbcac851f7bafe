/*
 * Checks that an image's pixel size can be learned over HTTP from a few of its bytes, and that
 * thumbnails and tinted copies come out with the right pixels. The first fixture runs a local
 * server that offers the same files under /r/, where a Range is honoured, and under /w/, where it
 * is ignored. A test starts a probe, runs the loop until the answer arrives, then compares the
 * size and the recorded Range headers, which also show how many requests were made. The second
 * fixture needs no server, but its tests must choose a screen scale before they make images.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/ImageCategories.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "ui/UIContext.h"

using namespace qvb;

namespace {

// A file that cannot be opened gives an empty string and no error of its own.
std::string fixture(const std::string& name) {
  std::ifstream in(test::sourceDir() / "tests/shell/fixtures" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Overwrites two bytes in place, high byte first, so the string must already reach past at + 1.
// 30000 is 0x7530 and is stored as 75 30.
void putBigEndian16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v >> 8 & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}

// A JPEG head as most encoders write it: the JFIF application header, one
// quantisation table, then the start of frame (height at 94, width at 96).
std::string oneTableJpegHead(unsigned width, unsigned height) {
  // The offsets add up as follows: 2 bytes of start marker and 18 of JFIF header make 20, the
  // table takes 69 more, so the frame starts at 89. Its marker, length and precision fill 89 to
  // 93, which puts the height at 94.
  std::string s = "\xFF\xD8";
  // The lengths are given explicitly because the segments contain zero bytes, at which a plain
  // literal would be cut off.
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  s += std::string("\xFF\xC0\x00\x11\x08\x00\x00\x00\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
  putBigEndian16(s, 94, height);
  putBigEndian16(s, 96, width);
  // Padded beyond the 210 bytes that a probe asks for, so the request can be met in full.
  s.resize(220, '\0');
  return s;
}

// A real GIF whose logical screen is 640 x 480 (bytes 80 02 E0 01) holding a
// single black pixel.
std::string gif640x480() {
  // GIF stores its sizes low byte first, unlike JPEG. The frame inside is 1 x 1, so a reader that
  // took the frame's size instead of the screen's would be caught.
  return std::string(
      "GIF89a\x80\x02\xE0\x01\x80\x00\x00"
      "\x00\x00\x00\xFF\xFF\xFF"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
      "\x02\x02\x44\x01\x00"
      "\x3B",
      35);
}

class ImageCategoriesTest : public ::testing::Test {
 protected:
  ImageCategoriesTest() {
    std::string photo = fixture("photo-33x21.jpg");  // libjpeg: two tables, frame at 158
    std::string huge = photo;
    // In this file the frame starts at 158, so the height is at 163 and the width at 165. The
    // width of 40000 does not fit a signed 16-bit number: read that way it would be -25536.
    putBigEndian16(huge, 163, 30000);
    putBigEndian16(huge, 165, 40000);
    // A comment segment before the tables, as cameras put their own data there.
    std::string commented = photo.substr(0, 20) + std::string("\xFF\xFE\x00\x06hiya", 8) + photo.substr(20);
    // The keys are what follows /r/ or /w/ in the address. In commented.jpg the eight inserted
    // bytes move the first table from 20 to 28, away from the place where the quick reading looks
    // for it.
    files = {
        {"picture.png", fixture("picture-30x20.png")},
        {"picture.PNG", fixture("picture-30x20.png")},
        {"anim.gif", gif640x480()},
        {"photo.jpg", photo},
        {"photo.JPG", photo},
        {"photo", photo},
        {"one-table.jpeg", oneTableJpegHead(1234, 567)},
        {"short.jpg", oneTableJpegHead(77, 55).substr(0, 120)},
        {"huge.jpg", huge},
        {"commented.jpg", commented},
        {"garbage.jpg", std::string(60, 'x')},
    };
    auto serve = [this](bool honourRange) {
      return [this, honourRange](const httplib::Request& req, httplib::Response& res) {
        {
          // The handlers run on the server's threads while the tests read the list on their own.
          std::lock_guard lock(mutex);
          ranges.push_back(req.get_header_value("Range"));
        }
        // The query is not part of the matched path, so picture.png?v=2 still finds picture.png.
        auto it = files.find(req.matches[1]);
        if (it == files.end()) {
          res.status = 404;
          res.set_content("notfound", "text/plain");  // 8 bytes, as many as a PNG size
          return;
        }
        // The server library answers a Range by itself; forget it to send it all.
        if (!honourRange) const_cast<httplib::Request&>(req).ranges.clear();
        res.set_content(it->second, "application/octet-stream");
      };
    };
    server.server().Get("/r/(.*)", serve(true));
    server.server().Get("/w/(.*)", serve(false));
    // Started last, when files and routes are complete. The handlers read `files` without a lock,
    // so a test must not change it afterwards.
    server.start();
  }

  // Waits for one answer, which must not come before the call returns.
  ImagePixelSize answerOf(const std::function<void(ImageSizeAnswer)>& start) {
    std::optional<ImagePixelSize> got;
    int answers = 0;
    start([&](ImagePixelSize size) {
      got = size;
      ++answers;
    });
    EXPECT_FALSE(got) << "answered before the call returned";
    EXPECT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 20));
    // Keeps the loop running after the first answer, so that a second one would be counted by the
    // check below.
    tc.loop().runUntilIdle();
    EXPECT_EQ(answers, 1);
    // If no answer came in time the caller gets the zero size; the failed wait above has already
    // been reported.
    return got.value_or(ImagePixelSize{});
  }
  ImagePixelSize probe(const std::string& url) {
    return answerOf([&](ImageSizeAnswer answer) { getImageSizeWithURL(url, std::move(answer)); });
  }

  std::vector<std::string> takeRanges() {
    std::lock_guard lock(mutex);
    // Empties the list as it hands it over, so each case sees its own requests and none from the
    // case before.
    return std::exchange(ranges, {});
  }

  test::TestContext tc;
  test::LocalHttpServer server;
  std::map<std::string, std::string> files;
  std::mutex mutex;
  std::vector<std::string> ranges;  // the Range of each request, "" for none
};

// `ranges` lists the expected requests in order; a closing "" stands for a second request that
// fetches the whole file.
struct ProbeCase {
  std::string path;
  ImagePixelSize size;
  std::vector<std::string> ranges;
};

TEST_F(ImageCategoriesTest, ServerHonouringRangeAnswersFromTheFirstBytes) {
  // The Range fits the format. A PNG has width and height as four bytes each at 16 to 23, a GIF
  // two bytes each at 6 to 9. For JPEG the first 210 bytes cover the frame after one table (94-97)
  // as well as after two (163-166). A name without an extension is read as a JPEG. garbage.jpg has
  // just 60 bytes and cannot be decoded either, hence the zero size after two requests.
  const std::vector<ProbeCase> cases = {
      {"/r/picture.png", {30, 20}, {"bytes=16-23"}},
      {"/r/picture.PNG", {30, 20}, {"bytes=16-23"}},
      {"/r/picture.png?v=2#top", {30, 20}, {"bytes=16-23"}},
      {"/r/anim.gif", {640, 480}, {"bytes=6-9"}},
      {"/r/photo.jpg", {33, 21}, {"bytes=0-209"}},  // two tables: 163-166
      {"/r/photo.JPG", {33, 21}, {"bytes=0-209"}},
      {"/r/photo", {33, 21}, {"bytes=0-209"}},
      {"/r/one-table.jpeg", {1234, 567}, {"bytes=0-209"}},  // one table: 94-97
      {"/r/short.jpg", {77, 55}, {"bytes=0-209"}},          // 120 bytes: 94-97
      {"/r/huge.jpg", {40000, 30000}, {"bytes=0-209"}},
      // No quantisation table at 21: the whole file is fetched and decoded.
      {"/r/commented.jpg", {33, 21}, {"bytes=0-209", ""}},
      {"/r/garbage.jpg", {0, 0}, {"bytes=0-209", ""}},
      // An error page is no image, whatever its length.
      {"/r/missing.png", {0, 0}, {"bytes=16-23", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto size = probe(server.url(c.path));
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
    EXPECT_EQ(takeRanges(), c.ranges);
  }
}

TEST_F(ImageCategoriesTest, ServerIgnoringRangeFallsBackToTheWholeFile) {
  // When the whole file comes back, its first bytes are not the ones asked for from offset 16 or
  // 6, so PNG and GIF need a second request. The JPEG range starts at 0, which is why one request
  // is enough there.
  const std::vector<ProbeCase> cases = {
      {"/w/picture.png", {30, 20}, {"bytes=16-23", ""}},
      {"/w/anim.gif", {640, 480}, {"bytes=6-9", ""}},
      // The whole JPEG is more than its head, whose offsets still hold.
      {"/w/photo.jpg", {33, 21}, {"bytes=0-209"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto size = probe(server.url(c.path));
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(takeRanges(), c.ranges);
  }
}

TEST_F(ImageCategoriesTest, NoAddressOrNoServerGivesTheZeroSize) {
  EXPECT_TRUE(probe("not an address").isZero());
  EXPECT_TRUE(probe("").isZero());
  // No request left for the server, yet each probe was answered, and not before the call had
  // returned.
  EXPECT_TRUE(takeRanges().empty());

  // The address is taken while the server is still running, then the server is stopped, so the
  // probe fails to connect instead of getting an error page.
  std::string url = server.url("/r/photo.jpg");
  server.stop();
  EXPECT_TRUE(probe(url).isZero());
}

TEST_F(ImageCategoriesTest, ReadersSetTheRangeOnTheCallersRequest) {
  fnd::HttpRequest png, gif, jpg;
  png.url = server.url("/r/picture.png");
  gif.url = server.url("/r/anim.gif");
  jpg.url = server.url("/r/anim.gif");  // a GIF read as JPEG: too short
  EXPECT_EQ(answerOf([&](ImageSizeAnswer a) { getPNGImageSizeWithRequest(png, std::move(a)); }),
            (ImagePixelSize{30, 20}));
  EXPECT_EQ(answerOf([&](ImageSizeAnswer a) { getGIFImageSizeWithRequest(gif, std::move(a)); }),
            (ImagePixelSize{640, 480}));
  // Decoding the whole GIF would give 640 x 480, as the test above shows. The zero size means that
  // this reader, called directly, does not go on to fetch the whole file.
  EXPECT_TRUE(answerOf([&](ImageSizeAnswer a) { getJPGImageSizeWithRequest(jpg, std::move(a)); }).isZero());
  EXPECT_EQ(png.headers.get("Range"), "bytes=16-23");
  EXPECT_EQ(gif.headers.get("Range"), "bytes=6-9");
  EXPECT_EQ(jpg.headers.get("Range"), "bytes=0-209");
}

// ---- thumbnail and tint

class ImageOnScreenTest : public ::testing::Test {
 protected:
  // To be called once in a test, before any image is made. The scope refers to the context held in
  // ui_, so a second call would destroy that context while the old scope still refers to it.
  ui::UIContext& screenOfScale(double scale) {
    ui::UIContext::Options options;
    options.profile.scale = scale;
    ui_.emplace(loop_, options);
    scope_.emplace(*ui_);
    return *ui_;
  }

  // The order of these members matters: the context is built on the loop and the scope on the
  // context, so they must be destroyed in reverse.
  fnd::VirtualRunLoop loop_;
  std::optional<ui::UIContext> ui_;
  std::optional<ui::UIContext::Scope> scope_;
};

TEST_F(ImageOnScreenTest, ThumbnailAsksForTheMaximumTimesTheScreenScale) {
  screenOfScale(3);
  auto big = bytes(fixture("picture-1200x600.png"));
  auto thumb = getThumImgOfImgIOWithData(big, 100);
  ASSERT_TRUE(thumb);
  // 100 points at scale 3 allow 300 pixels for the longer side, so 1200 x 600 shrinks to 300 x 150
  // and still measures 100 points across.
  EXPECT_EQ(thumb->pixelWidth(), 300);
  EXPECT_EQ(thumb->pixelHeight(), 150);
  EXPECT_EQ(thumb->scale(), 3);
  EXPECT_EQ(thumb->size().width, 100);

  // Never enlarged.
  auto small = getThumImgOfImgIOWithData(bytes(fixture("picture-30x20.png")), 100);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 30);
  EXPECT_EQ(small->scale(), 3);
}

TEST_F(ImageOnScreenTest, ThumbnailOfNothingIsNone) {
  screenOfScale(2);
  auto good = bytes(fixture("picture-30x20.png"));
  EXPECT_FALSE(getThumImgOfImgIOWithData({}, 100));
  EXPECT_FALSE(getThumImgOfImgIOWithData(good, 0));
  EXPECT_FALSE(getThumImgOfImgIOWithData(good, -5));
  EXPECT_FALSE(getThumImgOfImgIOWithData(bytes("not an image at all"), 100));
  // A size past any int still gives the image, at its own size.
  auto whole = getThumImgOfImgIOWithData(good, 1LL << 40);
  ASSERT_TRUE(whole);
  // The maximum of 2^40 times the scale of 2 is 2^41, which a 32-bit int cannot hold; a careless
  // conversion could turn it into zero or a negative size.
  EXPECT_EQ(whole->pixelWidth(), 30);
}

// Three pixels: opaque, half transparent, transparent; the tint is an
// opaque orange-brown.
TEST_F(ImageOnScreenTest, TintDrawsTheImageOverTheColourThenMasksWithTheImagesAlpha) {
  screenOfScale(1);
  // The colours are not premultiplied: the second pixel has the same red, green and blue as the
  // first and differs in alpha alone.
  auto image = ui::Image::fromRGBA(3, 1, {51, 153, 255, 255, 51, 153, 255, 128, 0, 0, 0, 0});
  ASSERT_TRUE(image);
  const ui::Color tint = ui::Color::rgb255(204, 102, 51);
  using Rgba = std::array<int, 4>;
  struct Case {
    const char* name;
    ui::ImagePtr tinted;
    Rgba opaque, half;
  };
  // Worked through for red, image 51 over tint 204: multiply gives 51 * 204 / 255 = 41, screen
  // gives 51 + 204 - 41 = 214. In the half-transparent pixel the result is mixed about evenly with
  // the tint, so multiply ends at (41 + 204) / 2, about 122. The final mask then sets the alpha
  // back to the image's own 128.
  const Case cases[] = {
      // The image's shape filled with the colour.
      {"default", imageWithTintColor(image, tint), {204, 102, 51, 255}, {204, 102, 51, 128}},
      {"destination-in",
       imageWithTintColor(image, tint, BlendMode::DestinationIn),
       {204, 102, 51, 255},
       {204, 102, 51, 128}},
      // The image over the colour, its half-transparent pixel half of each.
      {"normal",
       imageWithTintColor(image, tint, BlendMode::Normal),
       {51, 153, 255, 255},
       {127, 128, 153, 128}},
      {"multiply",
       imageWithTintColor(image, tint, BlendMode::Multiply),
       {41, 61, 51, 255},
       {122, 82, 51, 128}},
      {"screen",
       imageWithTintColor(image, tint, BlendMode::Screen),
       {214, 194, 255, 255},
       {209, 148, 153, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.tinted);
    ASSERT_EQ(c.tinted->pixelWidth(), 3);
    ASSERT_EQ(c.tinted->pixelHeight(), 1);
    for (auto [x, want] : {std::pair{0, c.opaque}, std::pair{1, c.half}, std::pair{2, Rgba{0, 0, 0, 0}}}) {
      ui::Color got = c.tinted->pixelAt(x, 0);
      Rgba bytes = {int(std::lround(got.red * 255)), int(std::lround(got.green * 255)),
                    int(std::lround(got.blue * 255)), int(std::lround(got.alpha * 255))};
      // One step of difference is allowed, since blending and the conversion to 8 bits both round.
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(bytes[i], want[i], 1) << "pixel " << x << " channel " << i;
    }
  }
  EXPECT_FALSE(imageWithTintColor(nullptr, tint));
}

TEST_F(ImageOnScreenTest, TintIsDrawnAtTheScreensScale) {
  screenOfScale(2);
  auto image = ui::Image::fromRGBA(2, 2, std::vector<std::uint8_t>(16, 255));
  auto tinted = imageWithTintColor(image, ui::Color::rgb255(0, 128, 0));
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->scale(), 2);
  EXPECT_EQ(tinted->size(), image->size());
  // The size in points stays at 2 x 2, so at scale 2 the result has 4 x 4 pixels. The last pixel,
  // at (3, 3), is checked to show that the drawing fills the larger bitmap.
  EXPECT_EQ(tinted->pixelWidth(), 4);
  EXPECT_EQ(tinted->pixelAt(3, 3), ui::Color::rgb255(0, 128, 0));
}

}  // namespace
