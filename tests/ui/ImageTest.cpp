/*
 * Runs small pictures through decoding, re-encoding, thumbnailing and lookup by name, and checks
 * the sizes, scale and frames that come out. The fixtures are read from the source tree, either by
 * path or first into a byte vector for the entry points that take bytes. The last two tests build
 * GIF bytes by hand, because what matters there is the declared screen and not a picture that
 * could be drawn. Refused input is expected as an empty result, so tests assert on a result before
 * reading through it where a failure would otherwise end the run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "foundation/Files.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "ui/PictureHeader.h"

namespace qvb::ui {
namespace {

std::filesystem::path fixture(const char* name) {
  return qvb::test::sourceDir() / "tests/ui/fixtures" / name;
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Images, DecodeRealFilesWithTheirTrueSizes) {
  struct Case {
    const char* file;
    const char* format;
    int width, height;
    double scale;
    int frames;
    double duration;
  };
  // The pixel sizes differ from file to file, and width differs from height, so a swapped or stale
  // value shows up. The GIF's 0.5 is the length of both its frames together.
  const Case cases[] = {
      {"tiny@2x.png", "png", 7, 5, 2, 1, 0},
      {"tiny.jpg", "jpeg", 9, 4, 1, 1, 0},
      {"tiny.gif", "gif", 6, 3, 1, 2, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto image = Image::fromFile(fixture(c.file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), c.format);
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
    EXPECT_EQ(image->scale(), c.scale);
    // The size is in points, pixels divided by scale: 7 x 5 pixels at scale 2 give 3.5 x 2.5, with
    // no rounding to whole points.
    EXPECT_EQ(image->size(), Size(c.width / c.scale, c.height / c.scale));
    EXPECT_EQ(image->frameCount(), c.frames);
    EXPECT_DOUBLE_EQ(image->duration(), c.duration);
  }
}

TEST(Images, BadInputGivesNoImage) {
  EXPECT_FALSE(Image::fromData(std::string_view("not an image")));
  EXPECT_FALSE(Image::fromData(std::vector<std::uint8_t>{}));
  EXPECT_FALSE(Image::fromFile(fixture("missing.png")));
  auto png = bytesOf(fixture("tiny@2x.png"));
  // The front half still begins with the PNG signature, so recognising the format is not enough to
  // yield an image.
  png.resize(png.size() / 2);  // truncated
  EXPECT_FALSE(Image::fromData(png));
  // A pixel limit of 0 leaves nothing to draw, so a good JPEG gives no thumbnail either.
  EXPECT_FALSE(Image::thumbnail(bytesOf(fixture("tiny.jpg")), 0, 3));
}

TEST(Images, PngEncodingRoundTripsAndThumbnailsShrink) {
  auto jpeg = Image::fromFile(fixture("tiny.jpg"));
  auto png = Image::fromData(jpeg->pngData());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->format(), "png");
  EXPECT_EQ(png->pixelWidth(), 9);
  auto thumb = Image::thumbnail(bytesOf(fixture("tiny.jpg")), 3, 3);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->pixelWidth(), 3);
  // Shrinking 9 x 4 to a width of 3 makes the height 4 * 3 / 9 = 1.33, so both 1 and 2 are
  // accepted as roundings.
  EXPECT_LE(thumb->pixelHeight(), 2);
  EXPECT_EQ(thumb->scale(), 3);
  auto same = Image::thumbnail(bytesOf(fixture("tiny.jpg")), 300, 1);
  EXPECT_EQ(same->pixelWidth(), 9);  // never enlarged
}

TEST(Images, NamedImagesPreferTheScreensScale) {
  qvb::test::TempDir dir;
  std::filesystem::create_directories(dir / "bundle");
  std::filesystem::copy_file(fixture("tiny.jpg"), dir / "bundle/home.png");  // content decides, not the name
  std::filesystem::copy_file(fixture("tiny@2x.png"), dir / "bundle/home@2x.png");
  // The second directory is never created, so the lookups below have to be answered from the first
  // one.
  fnd::Bundle bundle(dir / "bundle", dir / "none");
  auto image = Image::named(bundle, "home", 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 2);
  // With the extension given, the plain file is found, and its scale is 1 although 2 was asked
  // for.
  EXPECT_EQ(Image::named(bundle, "home.png", 2)->scale(), 1);
  EXPECT_FALSE(Image::named(bundle, "away", 2));
  EXPECT_EQ(Image::scaleForFileName("a@3x.png"), 3);
  // The alpha is kept beside the pixels as a drawing value, so the pixel width stays the same.
  auto faded = image->withAlpha(0.5);
  EXPECT_EQ(faded->drawnAlpha(), 0.5);
  EXPECT_EQ(faded->pixelWidth(), image->pixelWidth());
}

// Frames of a few pixels on a screen of 65530 x 65532: the decoder would make
// the whole screen before any frame, so the cap is applied to the screen.
TEST(Images, AGifScreenOverThePixelCapIsRefusedBeforeDecoding) {
  const unsigned char gif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0xfa, 0xff, 0xfc, 0xff, 0x80, 0x80, 0x00, 0x2c, 0x00, 0x00, 0x00,
      0x00, 0x06, 0x00, 0x03, 0x00, 0x00, 0x02, 0x0a, 0x4c, 0xc2, 0x24, 0x4c, 0xc2, 0x24, 0x00, 0x01, 0x00,
      0xff, 0x00, 0xff, 0xff, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x34,
      0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33,
      0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x04, 0x00, 0x14, 0x00, 0xa4,
      0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x03, 0x00, 0x00, 0x02, 0xff, 0xff, 0xff, 0xff, 0x0a,
      0x04, 0xc0, 0xf5, 0x04, 0x40, 0x00, 0x04, 0x40, 0x00, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x1e, 0x00,
      0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x03, 0x00, 0x00, 0x02, 0x0a, 0x4c, 0xc2, 0x24,
      0x4c, 0xc2, 0x24, 0x4c, 0xc2, 0x24, 0x05, 0x00, 0x3b};
  // The length is passed explicitly because the data contains zero bytes, at which a plain C
  // string would end.
  std::string_view bytes(reinterpret_cast<const char*>(gif), sizeof gif);
  // The cap is 1048576 pixels, while the screen claims 65530 * 65532, about 4.29 billion.
  EXPECT_FALSE(Image::fromDataLimited(bytes, 1 << 20));
  EXPECT_FALSE(Image::fromDataLimited(bytes.substr(0, 12), 1 << 20));
}

// The GIF header is read from its screen: a screen with no height (or no
// width) is no picture, whatever frames follow.
TEST(Images, AGifScreenWithoutAHeightIsNoPicture) {
  const std::string frame("\x2c\0\0\0\0\x06\0\x03\0\0\x02\x0a\x4c\xc2\x24\x4c\xc2\x24\x4c\xc2\x24\x05\0\x3b",
                          26);
  // Sizes are stored low byte first: the first screen is 32768 wide and 0 high, the second 0 wide
  // and 3 high.
  for (const std::string& screen : {std::string("\0\x80\0\0", 4), std::string("\0\0\x03\0", 4)}) {
    const std::string gif = "GIF89a" + screen + std::string("\0\0\0", 3) + frame;
    EXPECT_FALSE(probePicture(gif));
    // An area of 0 is below the cap, so it is the empty screen and not the cap that refuses this
    // one.
    EXPECT_FALSE(Image::fromDataLimited(gif, 1 << 20));
  }
  // The same frame behind a 6 x 3 screen is accepted, which shows that the screen alone made the
  // difference above.
  const std::string six = "GIF89a" + std::string("\x06\0\x03\0\0\0\0", 7) + frame;
  auto header = probePicture(six);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->pixelWidth, 6);
  EXPECT_EQ(header->pixelHeight, 3);
}

}  // namespace
}  // namespace qvb::ui
