/*
 * Checks how images are built from raw frames, encoded to JPEG, resized, cropped and refused for
 * their size. Most cases read single pixels back, so that a wrong offset or channel order shows as
 * a wrong colour. Impossible sizes, short buffers and bytes that are no picture give a null image,
 * which is why results are tested before use.
 */
#include <gtest/gtest.h>

#include <random>

#include "ui/Image.h"

namespace qvb::ui {
namespace {

// A picture with a different colour in each quadrant, so crops and scales
// show where they came from.
ImagePtr quadrants(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // Top left is black, top right red, bottom left green and bottom right white.
      bool right = x >= w / 2, bottom = y >= h / 2;
      p[0] = right ? 255 : 0;
      p[1] = bottom ? 255 : 0;
      p[2] = (right && bottom) ? 255 : 0;
      p[3] = 255;
    }
  return Image::fromRGBA(w, h, rgba);
}

TEST(ImageEditTest, BgraFramesWithPaddedRowsReadAsTheirColours) {
  const int w = 3, h = 2, stride = 16;  // 4 bytes of padding a row
  // The filler is neither black nor full colour, so reading padding as pixels would show in the
  // colours below.
  std::vector<std::uint8_t> bgra(stride * h, 0xAB);
  auto put = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    auto* p = &bgra[y * stride + x * 4];
    p[0] = b, p[1] = g, p[2] = r, p[3] = 0;  // the alpha byte is skipped
  };
  put(0, 0, 255, 0, 0);
  put(2, 0, 0, 0, 255);
  put(1, 1, 0, 255, 0);
  auto image = Image::fromBGRA(w, h, stride, bgra.data(), bgra.size(), 1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelAt(0, 0), Color::rgb255(0, 0, 255));
  EXPECT_EQ(image->pixelAt(2, 0), Color::rgb255(255, 0, 0));
  EXPECT_EQ(image->pixelAt(1, 1), Color::rgb255(0, 255, 0));
  // The last row needs no padding after it.
  EXPECT_TRUE(Image::fromBGRA(w, h, stride, bgra.data(), stride + w * 4, 1));
  // The least that will do is one full row and one bare row, 16 + 12 = 28 bytes; 27 are refused.
  // So is a stride of 11, shorter than a row of three pixels.
  EXPECT_FALSE(Image::fromBGRA(w, h, stride, bgra.data(), stride + w * 4 - 1, 1));
  EXPECT_FALSE(Image::fromBGRA(w, h, w * 4 - 1, bgra.data(), bgra.size(), 1));
  EXPECT_FALSE(Image::fromBGRA(0, h, stride, bgra.data(), bgra.size(), 1));
}

TEST(ImageEditTest, JpegFollowsItsQualityAndDecodesAgain) {
  // A fixed seed gives the same noise on each run, and noise has the fine detail that makes
  // quality tell in the file's length.
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(64 * 64 * 4);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  auto image = Image::fromRGBA(64, 64, noise);
  auto low = image->jpegData(0.1), high = image->jpegData(1.0), clamped = image->jpegData(7);
  ASSERT_FALSE(low.empty());
  EXPECT_LT(low.size(), high.size());
  // A quality above 1 is held to 1, so the bytes match exactly.
  EXPECT_EQ(clamped, high);
  auto back = Image::fromData(low);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format(), "jpeg");
  EXPECT_EQ(back->pixelWidth(), 64);
}

TEST(ImageEditTest, ResizedDrawsIntoTheSizeAtItsScale) {
  auto image = quadrants(40, 20);
  auto half = image->resized({10, 5}, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->pixelWidth(), 20);
  EXPECT_EQ(half->pixelHeight(), 10);
  EXPECT_EQ(half->scale(), 2);
  EXPECT_EQ(half->pixelAt(19, 9), Color::rgb255(255, 255, 255));
  // A size below one pixel still gets one, while a zero side or an enormous one gives no image.
  EXPECT_EQ(image->resized({0.2, 0.2})->pixelWidth(), 1);
  EXPECT_FALSE(image->resized({0, 5}));
  EXPECT_FALSE(image->resized({1e9, 5}));
}

TEST(ImageEditTest, CroppedKeepsThePartInsideAndClipsTheRest) {
  auto image = quadrants(40, 20)->withScale(2);
  // The rect is in pixels, not points: the picture is 40 x 20 pixels, so from (20, 10) the white
  // 20 x 10 quadrant remains. The scale of 2 is carried over.
  auto corner = image->cropped(Rect(20, 10, 100, 100));
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->pixelWidth(), 20);
  EXPECT_EQ(corner->pixelHeight(), 10);
  EXPECT_EQ(corner->scale(), 2);
  EXPECT_EQ(corner->pixelAt(0, 0), Color::rgb255(255, 255, 255));
  auto left = image->cropped(Rect(-5, -5, 10, 10));
  ASSERT_TRUE(left);
  // Of the ten columns from -5, only 0 to 4 are on the picture.
  EXPECT_EQ(left->pixelWidth(), 5);
  EXPECT_EQ(left->pixelAt(0, 0), Color::rgb255(0, 0, 0));
  EXPECT_FALSE(image->cropped(Rect(40, 0, 5, 5)));
  EXPECT_FALSE(image->cropped(Rect(0, 0, 0, 5)));
}

TEST(ImageEditTest, APixelCapRefusesLargePicturesFromTheirHeader) {
  auto png = quadrants(40, 20)->pngData();
  std::string bytes(png.begin(), png.end());
  // The cap is inclusive: 40 x 20 is 800 pixels, accepted at 800 and refused at 799.
  EXPECT_TRUE(Image::fromDataLimited(bytes, 800));
  EXPECT_FALSE(Image::fromDataLimited(bytes, 799));
  EXPECT_FALSE(Image::fromDataLimited("junk", 800));
}

}  // namespace
}  // namespace qvb::ui
