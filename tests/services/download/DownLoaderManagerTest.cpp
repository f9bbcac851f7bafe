// The album download service against a server on 127.0.0.1: what counts as
// a picture, where a video lands, what reaches the album.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "services/download/DownLoaderManager.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/Image.h"
#include "ui/PhotoLibrary.h"

using namespace qvb;

namespace {

// The 96 bytes are 6 x 4 pixels of 4 channels. The picture is encoded anew on each call, so
// comparing with the served body relies on equal input giving equal JPEG bytes.
std::string jpegBytes() {
  auto jpeg = ui::Image::fromRGBA(6, 4, std::vector<std::uint8_t>(96, 120))->jpegData(0.6);
  return {jpeg.begin(), jpeg.end()};
}

TEST(DownLoaderManagerPictureTest, FirstBytesDecideWhatIsAPicture) {
  // The length 4 is passed because the size field holds zero bytes, which would otherwise end the
  // string after its first character. The result is 8 bytes, so a form name of four letters fills
  // bytes 8 to 11 and the shortest WEBP match is 12 bytes long.
  const std::string riff = std::string("RIFF") + std::string("\x10\0\0\0", 4);
  struct Case {
    std::string bytes;
    bool picture;
  } cases[] = {
      {std::string("\xFF\xD8\xFF", 3), true},
      {"\x89PNG", true},
      {"G", true},  // one byte 0x47 is enough
      {"II*", true},
      {"MM", true},
      {riff + "WEBP", true},
      {riff + "WAVE", false},
      {riff + "WEB", false},  // 11 bytes
      {"", false},
      {"<html>", false},
      {std::string("\0\0\0\x18"
                   "ftyp",
                   8),
       false},
  };
  // A failure prints the length, since several of the samples are not printable.
  for (const auto& c : cases)
    EXPECT_EQ(DownLoaderManager::contentTypeForImageData(c.bytes), c.picture) << c.bytes.size();
}

class DownLoaderManagerTest : public ::testing::Test {
 protected:
  DownLoaderManagerTest() {
    auto& s = server.server();
    s.Get("/clip", [this](const httplib::Request&, httplib::Response& res) {
      // The server's name climbs out of any folder; only its last part counts.
      res.set_header("Content-Disposition", "attachment; filename=\"../../x.mp4\"");
      // Each request gets its own body, "video 1" and then "video 2", so a file shows which
      // download wrote it.
      res.set_content("video " + std::to_string(++videos), "video/mp4");
    });
    s.Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(jpegBytes(), "image/jpeg");
    });
    // Both the content type and the first letter speak for a picture here, which leaves the status
    // as the only sign that it is none.
    s.Get("/error.gif", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("GIF89a error page", "image/gif");
    });
    server.start();
  }
  std::vector<ui::PhotoItem> album() { return ui::PhotoLibrary::shared().items(); }
  // The callback writes to a local variable, so the loop has to run until the answer is in before
  // this returns. An answer given inside the call itself counts as a failure, because callers may
  // rely on it coming later from the loop.
  bool judge(const std::string& path) {
    std::optional<bool> answer;
    manager().judgeImageWithUrl(server.url(path), [&](bool isImage) { answer = isImage; });
    EXPECT_FALSE(answer) << "answered before the call returned";
    EXPECT_TRUE(tc.loop().waitUntil([&] { return answer.has_value(); }, 20));
    return answer.value_or(false);
  }
  DownLoaderManager& manager() { return tc.ctx().shared<DownLoaderManager>(); }

  test::TestContext tc;
  // Atomic because the server runs its handlers on threads of its own. It is declared before the
  // server and so destroyed after it, which keeps it valid for a handler still at work.
  std::atomic<int> videos{0};
  test::LocalHttpServer server;
};

TEST_F(DownLoaderManagerTest, AVideoLandsInCachesUnderTheLastPartOfItsNameAndTheLaterOneWins) {
  std::vector<std::string> progress;
  manager().setDownloadManagerFinish([&](const std::string& text) { progress.push_back(text); });
  manager().startDownloadVedioWithUrl(server.url("/clip"));
  // The second download starts only once the first has reached the album. Without this wait either
  // body could be the one left in Caches.
  ASSERT_TRUE(tc.loop().waitUntil([&] { return album().size() == 1; }, 20));
  manager().startDownloadVedioWithUrl(server.url("/clip"));
  ASSERT_TRUE(tc.loop().waitUntil([&] { return album().size() == 2; }, 20));
  EXPECT_EQ(fnd::readFile(tc.ctx().sandbox().caches() / "x.mp4"), std::optional<std::string>("video 2"));
  // Had the parent steps in the server's name been followed, the file would have left Caches.
  EXPECT_FALSE(std::filesystem::exists(tc.ctx().sandbox().root() / "x.mp4"));
  EXPECT_EQ(album()[1].kind, ui::PhotoItem::Kind::Video);
  EXPECT_EQ(fnd::readFile(album()[1].path), std::optional<std::string>("video 2"));
  ASSERT_FALSE(progress.empty());
  // Progress arrives as the fraction printed with six decimals, so a finished download ends on
  // exactly this text.
  EXPECT_EQ(progress.back(), "1.000000");
}

TEST_F(DownLoaderManagerTest, AFailedMoveLogsItsOwnErrorAndLeavesNoTemporaryFile) {
  // A folder of that name, not empty: the move cannot replace it.
  const auto blocked = tc.ctx().sandbox().caches() / "x.mp4";
  std::filesystem::create_directories(blocked / "inside");
  test::LogCapture log{test::LogCapture::Log};
  manager().startDownloadVedioWithUrl(server.url("/clip"));
  ASSERT_TRUE(tc.loop().waitUntil([&] { return log.contains("video not moved into Caches"); }, 20));
  // The failure has to be logged with the error of the move itself, not with an error value that
  // still reads as success.
  EXPECT_FALSE(log.contains("Caches: Success"));
  EXPECT_TRUE(album().empty());
  // Searching backwards from position 0 can match only at the start, so npos means that the name
  // lacks the temporary prefix.
  for (const auto& entry : std::filesystem::directory_iterator(tc.ctx().sandbox().tmp()))
    EXPECT_EQ(entry.path().filename().string().rfind("download-", 0), std::string::npos) << entry.path();
}

TEST_F(DownLoaderManagerTest, APictureReachesTheAlbumAndAnErrorPageIsNone) {
  EXPECT_TRUE(judge("/pic.jpg"));
  EXPECT_FALSE(judge("/error.gif")) << "a 404 body starting with G is no picture";
  // The error page is requested first, so it has every chance to reach the album before the real
  // picture does.
  manager().startDownloadImageWithUrl(server.url("/error.gif"));
  manager().startDownloadImageWithUrl(server.url("/pic.jpg"));
  ASSERT_TRUE(tc.loop().waitUntil([&] { return album().size() == 1; }, 20));
  // A condition that is never true keeps the loop running for the full 0.2 s, in which a late item
  // from the error page would show up.
  tc.loop().waitUntil([] { return false; }, 0.2);
  ASSERT_EQ(album().size(), 1u);
  EXPECT_EQ(album()[0].kind, ui::PhotoItem::Kind::Image);
  // The album holds the served bytes as they came, not a picture decoded and encoded again.
  EXPECT_EQ(fnd::readFile(album()[0].path), std::optional<std::string>(jpegBytes()));
}

TEST_F(DownLoaderManagerTest, TwoDownloadsReportThroughTheReceiverSetLast) {
  std::vector<std::string> first, last;
  // This download starts with no receiver set. The loop does not run until both are started, so
  // the receiver is looked up when a report is made and not kept from the start of a download.
  manager().startDownloadImageWithUrl(server.url("/pic.jpg"));
  manager().setDownloadManagerFinish([&](const std::string& text) { first.push_back(text); });
  manager().startDownloadVedioWithUrl(server.url("/clip"));
  manager().setDownloadManagerFinish([&](const std::string& text) { last.push_back(text); });
  ASSERT_TRUE(tc.loop().waitUntil([&] { return album().size() == 2; }, 20));
  EXPECT_TRUE(first.empty());
  EXPECT_GE(last.size(), 2u);
}

}  // namespace
