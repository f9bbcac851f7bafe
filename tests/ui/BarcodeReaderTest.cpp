/*
 * Checks the reading of barcodes from still pictures, from encoded image bytes and from raw
 * camera-style frames. The inputs are mostly made on the spot: codePicture runs the qvb-qr tool
 * and loads the PNG it writes, and frameOf repacks such a picture as BGRA rows with padding. The
 * readers are then asked for text and format, with limits on formats and area, and with input that
 * holds no code or has sizes that do not agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/Files.h"
#include "support/TestContext.h"
#include "ui/BarcodeReader.h"

namespace qvb::ui {
namespace {

// A code picture from tools/qvb-qr, as the tests and the demo make them.
ImagePtr codePicture(const qvb::test::TempDir& dir, const std::string& text,
                     const std::string& size = "200 200", const std::string& format = "qr") {
  // Numbers the files, so several pictures made in one directory do not overwrite each other.
  static int n = 0;
  auto file = dir / ("code" + std::to_string(++n) + ".png");
  std::string quoted = "'";
  // The text passes through a shell inside single quotes, where a quote cannot be escaped. Each
  // one closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. The
  // size stays unquoted on purpose, because "200 200" has to arrive as two arguments.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string command = (qvb::test::binaryDir() / "tools/qvb-qr/qvb-qr").string() + " --format " + format +
                        " " + quoted + " " + file.string() + " " + size;
  // A failing tool gives a null picture, so callers test the pointer before using it.
  if (std::system(command.c_str()) != 0) return nullptr;
  return Image::fromFile(file);
}

// The picture as a camera frame: BGRA with padded rows.
struct Frame {
  // The stride counts bytes per row with the padding: 600 pixels and 24 bytes of padding make
  // 2424.
  int width, height, stride;
  std::vector<std::uint8_t> bytes;
};
Frame frameOf(const Image& image, int padding = 24) {
  Frame f{image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4 + padding, {}};
  auto rgba = image.rgbaPixels(f.width, f.height);
  // Padding bytes keep this filler value, so a reader that took the rows as tightly packed would
  // pick up stray pixels and drift further with each row.
  f.bytes.assign(static_cast<std::size_t>(f.stride) * f.height, 0x55);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      // Source rows are packed at width * 4 bytes while target rows start at multiples of the
      // stride. Red and blue change places on the way from RGBA to BGRA.
      const auto* in = &rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
      auto* out = &f.bytes[static_cast<std::size_t>(y) * f.stride + x * 4];
      out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
    }
  return f;
}

TEST(BarcodeReaderTest, AStillPictureGivesItsCodeTextUnchanged) {
  qvb::test::TempDir dir;
  // Mixes quotes, a closing script tag, the UTF-8 bytes of the U+2028 line separator, a literal
  // backslash and n, and Chinese text. The reader has to hand it all back byte for byte, with no
  // escaping or trimming.
  const std::string hostile = "\"');alert(1)//</script>\xE2\x80\xA8\\n 二维码";
  auto image = codePicture(dir, hostile, "300 240");
  ASSERT_TRUE(image);
  auto code = BarcodeReader::readImage(*image);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->text, hostile);
  EXPECT_EQ(code->format, BarcodeFormat::QRCode);
  EXPECT_GT(code->bounds.size.width, 0);
  EXPECT_EQ(BarcodeReader::readImage(*image, BarcodeReader::Mode::QRCodeOnly)->text, hostile);

  auto png = image->pngData();
  EXPECT_EQ(BarcodeReader::readImageData(std::string(png.begin(), png.end()))->text, hostile);
}

TEST(BarcodeReaderTest, QrOnlyModeIgnoresOtherFormats) {
  qvb::test::TempDir dir;
  auto ean = codePicture(dir, "4006381333931", "300 150", "ean13");
  ASSERT_TRUE(ean);
  auto any = BarcodeReader::readImage(*ean);
  ASSERT_TRUE(any);
  EXPECT_EQ(any->format, BarcodeFormat::EAN13);
  EXPECT_EQ(any->text, "4006381333931");
  EXPECT_FALSE(BarcodeReader::readImage(*ean, BarcodeReader::Mode::QRCodeOnly));
}

TEST(BarcodeReaderTest, NoCodeNoPictureNoResult) {
  auto blank = Image::fromRGBA(50, 50, std::vector<std::uint8_t>(50 * 50 * 4, 255));
  EXPECT_FALSE(BarcodeReader::readImage(*blank));
  EXPECT_FALSE(BarcodeReader::readImageData("not a picture"));
  EXPECT_FALSE(BarcodeReader::readImageData(""));
}

TEST(BarcodeReaderTest, APictureTheDecoderThrowsOnGivesNoCode) {
  // Found by fuzz-barcode: the Aztec detector indexes past its points.
  auto bytes = qvb::fnd::readFile(qvb::test::sourceDir() / "tests/ui/fixtures/aztec-throws.png");
  ASSERT_TRUE(bytes);
  // The picture itself decodes, so the empty result further down comes from the barcode step and
  // not from a broken image.
  auto picture = Image::fromData(*bytes);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(BarcodeReader::readImage(*picture));
  EXPECT_FALSE(BarcodeReader::readImageData(*bytes));
}

TEST(BarcodeReaderTest, AFrameReportsOnlyAskedFormatsInsideItsRectOfInterest) {
  qvb::test::TempDir dir;
  // A QR code on the left half of the frame, an EAN-13 on the right.
  auto qr = codePicture(dir, "left", "300 300");
  auto ean = codePicture(dir, "4006381333931", "300 300", "ean13");
  ASSERT_TRUE(qr && ean);
  // A row of the joined picture is 600 * 4 = 2400 bytes, and each 300-pixel half fills 1200 of
  // them, the right half starting at byte 1200.
  std::vector<std::uint8_t> rgba(600 * 300 * 4);
  auto left = qr->rgbaPixels(300, 300), right = ean->rgbaPixels(300, 300);
  for (int y = 0; y < 300; ++y) {
    std::copy_n(&left[y * 1200], 1200, &rgba[y * 2400]);
    std::copy_n(&right[y * 1200], 1200, &rgba[y * 2400 + 1200]);
  }
  Frame f = frameOf(*Image::fromRGBA(600, 300, rgba));
  const std::vector<BarcodeFormat> scanner = {BarcodeFormat::QRCode, BarcodeFormat::EAN13,
                                              BarcodeFormat::EAN8, BarcodeFormat::Code128};
  auto read = [&](Rect interest, const std::vector<BarcodeFormat>& formats) {
    std::vector<std::string> texts;
    for (const auto& b : BarcodeReader::readFrame(f.bytes.data(), f.bytes.size(), f.width, f.height, f.stride,
                                                  formats, interest))
      texts.push_back(b.text);
    // Sorted so the checks do not depend on the order in which codes are found.
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  EXPECT_EQ(read(Rect(0, 0, 1, 1), scanner), (std::vector<std::string>{"4006381333931", "left"}));
  // The rect is in fractions of the frame: x 0.5 with width 0.5 covers pixel columns 300 to 600,
  // which hold the EAN-13 alone.
  EXPECT_EQ(read(Rect(0.5, 0, 0.5, 1), scanner), std::vector<std::string>{"4006381333931"});
  EXPECT_EQ(read(Rect(0, 0, 0.5, 1), scanner), std::vector<std::string>{"left"});
  EXPECT_EQ(read(Rect(0, 0, 1, 1), {BarcodeFormat::QRCode}), std::vector<std::string>{"left"});
  // An empty format list means nothing is looked for, not that all formats are allowed.
  EXPECT_TRUE(read(Rect(0, 0, 1, 1), {}).empty());
  EXPECT_TRUE(read(Rect(2, 2, 1, 1), scanner).empty());
}

TEST(BarcodeReaderTest, AFrameWhoseSizesDoNotMatchItsBytesIsNotRead) {
  std::vector<std::uint8_t> bytes(100 * 4 * 10, 255);
  const std::vector<BarcodeFormat> qr = {BarcodeFormat::QRCode};
  // The buffer holds 10 rows of 400 bytes. Eleven rows would need 4400 bytes, and below, a stride
  // of 399 is too short for 100 pixels of 4 bytes.
  EXPECT_TRUE(BarcodeReader::readFrame(bytes.data(), bytes.size(), 100, 11, 400, qr).empty());
  EXPECT_TRUE(BarcodeReader::readFrame(bytes.data(), bytes.size(), 100, 10, 399, qr).empty());
  EXPECT_TRUE(BarcodeReader::readFrame(nullptr, 0, 100, 10, 400, qr).empty());
  // Here the sizes agree; the result is empty because the frame is plain white.
  EXPECT_TRUE(BarcodeReader::readFrame(bytes.data(), bytes.size(), 100, 10, 400, qr).empty());
}

TEST(QvbQrTest, CentresTheCodeOnTheCanvasAndRefusesWhatDoesNotFit) {
  qvb::test::TempDir dir;
  auto image = codePicture(dir, "https://a.example/", "320 200");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 320);
  EXPECT_EQ(image->pixelHeight(), 200);
  // White corners: the code sits in the middle.
  EXPECT_EQ(image->pixelAt(0, 0), Color::rgb255(255, 255, 255));
  EXPECT_EQ(image->pixelAt(319, 199), Color::rgb255(255, 255, 255));
  // The code for 2000 characters has more modules per side than 30 pixels can show, so the tool
  // fails and codePicture returns null.
  EXPECT_FALSE(codePicture(dir, std::string(2000, 'x'), "30 30"));
}

}  // namespace
}  // namespace qvb::ui
