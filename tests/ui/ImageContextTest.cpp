// Drawing into images: what each blend mode leaves in a pixel, read back
// from the image the context makes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/ImageContext.h"

namespace qvb::ui {
namespace {

using Rgba = std::array<int, 4>;

// Turns channels from the 0 to 1 range into 0 to 255, rounding to the nearest step.
Rgba bytesOf(const Color& c) {
  auto b = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  return {b(c.red), b(c.green), b(c.blue), b(c.alpha)};
}

// Within one step of 255 in each channel: rounding, not a wrong formula.
void expectNear(const Color& got, Rgba want) {
  Rgba g = bytesOf(got);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[i], want[i], 1) << "channel " << i;
}

ImagePtr onePixel(Rgba rgba) {
  std::vector<std::uint8_t> bytes(rgba.begin(), rgba.end());
  return Image::fromRGBA(1, 1, bytes);
}

TEST(ImageContext, EachBlendModeCombinesTheImageWithTheCanvasAsItsFormulaSays) {
  const Rgba opaque = {51, 153, 255, 255}, half = {51, 153, 255, 128};
  const Color under = Color::rgb255(204, 102, 51);
  struct Case {
    BlendMode mode;
    const char* name;
    Rgba overOpaque, halfOverOpaque, overNothing;
  };
  // Worked for red, 51 drawn over 204: multiply gives 51 x 204 / 255 = 41, screen gives 51 + 204 -
  // 41 = 214. Overlay chooses by the canvas: 204 is in the upper half, so 255 - 2 x 51 x 204 / 255
  // = 173, while green's 102 is in the lower half and gives 2 x 102 x 153 / 255 = 122.
  const Case cases[] = {
      {BlendMode::Normal, "normal", {51, 153, 255, 255}, {127, 128, 153, 255}, {51, 153, 255, 255}},
      {BlendMode::Multiply, "multiply", {41, 61, 51, 255}, {122, 82, 51, 255}, {51, 153, 255, 255}},
      {BlendMode::Screen, "screen", {214, 194, 255, 255}, {209, 148, 153, 255}, {51, 153, 255, 255}},
      {BlendMode::Overlay, "overlay", {173, 122, 102, 255}, {189, 112, 77, 255}, {51, 153, 255, 255}},
      {BlendMode::SourceAtop, "source-atop", {51, 153, 255, 255}, {127, 128, 153, 255}, {0, 0, 0, 0}},
      {BlendMode::DestinationIn, "destination-in", {204, 102, 51, 255}, {204, 102, 51, 128}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each draw gets a fresh one-pixel canvas, so no mode sees what another left. A context that
    // makes no image reads as clear.
    auto drawn = [&](Rgba source, bool onColour) {
      ImageContext context({1, 1}, 1);
      if (onColour) context.fill({0, 0, 1, 1}, under);
      context.draw(*onePixel(source), {0, 0, 1, 1}, c.mode);
      auto image = context.image();
      return image ? image->pixelAt(0, 0) : Color::clear();
    };
    expectNear(drawn(opaque, true), c.overOpaque);
    // An alpha of 128 weighs the blended colour by about half against the canvas: normal red is 51
    // x 0.502 + 204 x 0.498 = 127.
    expectNear(drawn(half, true), c.halfOverOpaque);
    // With nothing underneath, the first four modes leave the source as it is. The last two need
    // canvas to draw on or to keep, so they leave the pixel clear.
    expectNear(drawn(opaque, false), c.overNothing);
  }
}

TEST(ImageContext, CanvasIsThePointSizeTimesTheScaleAndTheImageIsStretchedOverItsRect) {
  ImageContext context({3, 2}, 2);
  EXPECT_EQ(context.pixelWidth(), 6);
  EXPECT_EQ(context.pixelHeight(), 4);
  // A one-pixel image over the right half: 3 x 4 pixels of it.
  context.draw(*onePixel({0, 0, 255, 255}), {1.5, 0, 1.5, 2});
  auto image = context.image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->size(), Size(3, 2));
  // The rect starts at 1.5 points, which is pixel column 3 at scale 2. Column 2 is therefore the
  // last one untouched and 3 to 5 are blue.
  EXPECT_EQ(image->pixelAt(2, 3), Color::clear());
  EXPECT_EQ(image->pixelAt(3, 0), Color::rgb255(0, 0, 255));
  EXPECT_EQ(image->pixelAt(5, 3), Color::rgb255(0, 0, 255));
  EXPECT_EQ(image->pixelAt(6, 0), Color::clear()) << "outside the image";
  // Filling past the edges changes only what is on the canvas.
  context.fill({-10, -10, 100, 100}, Color::rgb255(255, 0, 0, 0.5), BlendMode::DestinationIn);
  // Destination-in keeps the canvas's colour and multiplies its alpha by the fill's 0.5, so the
  // pixel stays blue and the red never shows.
  expectNear(context.image()->pixelAt(4, 1), {0, 0, 255, 128});
  EXPECT_FALSE(ImageContext({0, 5}, 2).image());
}

TEST(ImageContext, PixelsGoInAndComeOutAsTheyWere) {
  // The second pixel has colour under an alpha of zero. It comes back as 40, 50, 60 only if
  // colours are stored without being multiplied by alpha.
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 128, 1, 2, 3, 4};
  auto image = Image::fromRGBA(2, 2, rgba, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), Size(1, 1));
  EXPECT_EQ(image->rgbaPixels(2, 2), rgba);
  EXPECT_EQ(image->pixelAt(0, 1), Color::rgb255(70, 80, 90, 128 / 255.0));
  // Two by two pixels need 16 bytes; 15 give no image.
  EXPECT_FALSE(Image::fromRGBA(2, 2, std::vector<std::uint8_t>(15)));
  // Asking for another size resamples the picture: 4 x 4 pixels of 4 bytes are 64. A zero side
  // gives an empty result.
  EXPECT_EQ(image->rgbaPixels(4, 4).size(), 64u);
  EXPECT_TRUE(image->rgbaPixels(0, 4).empty());
}

}  // namespace
}  // namespace qvb::ui
