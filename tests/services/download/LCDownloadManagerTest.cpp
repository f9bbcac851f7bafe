/*
 * Checks that a file download resumes from what is already on disk, using a local server that
 * answers byte ranges itself. The server notes the Range header of each request, and a helper
 * starts a download, runs the loop until success or failure and returns the progress seen. Each
 * case first prepares the file in the download folder, then compares the header, the outcome and
 * the final contents.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "services/download/LCDownloadManager.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

class LCDownloadManagerTest : public ::testing::Test {
 protected:
  LCDownloadManagerTest() {
    // The letters repeat every 26 bytes, so most wrong offsets show in the joined file: the byte
    // at 1000 must be 'm', as 1000 % 26 is 12.
    for (int i = 0; i < 100000; ++i) body += static_cast<char>('a' + i % 26);
    server.server().Get("/video.mp4", [this](const httplib::Request& req, httplib::Response& res) {
      std::string range = req.get_header_value("Range");
      ranges.push_back(range);
      // The ranges are answered here, not by the library.
      const_cast<httplib::Request&>(req).ranges.clear();
      // Skipping the 6 characters of "bytes=" leaves "1000-", and the conversion stops at the
      // dash.
      std::size_t from = range.empty() ? 0 : std::stoul(range.substr(6));
      std::string total = "/" + std::to_string(body.size());
      // The last byte has index 99999, so a start of 100000 asks for nothing that exists and gets
      // 416 with the total length.
      if (from >= body.size() && from > 0) {
        res.status = 416;
        res.set_header("Content-Range", "bytes *" + total);
        return;
      }
      // A start of 1000 is answered with "bytes 1000-99999/100000" and only the remaining bytes.
      if (from > 0) {
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + total);
      }
      res.set_content(body.substr(from), "video/mp4");
    });
    server.start();
  }

  struct Run {
    std::vector<double> fractions;
    std::vector<long long> received;
    std::optional<bool> succeeded;
  };
  // The callbacks hold references to the local result, so it is returned only after the loop has
  // seen success or failure.
  Run download(const std::string& name) {
    Run run;
    LCDownloadManager::downloadFileWithURLString(
        server.url("/video.mp4"), name,
        [&](long long got, long long, double fraction) {
          run.received.push_back(got);
          run.fractions.push_back(fraction);
        },
        [&](auto, const auto&) { run.succeeded = true; }, [&](auto, const auto&) { run.succeeded = false; });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return run.succeeded.has_value(); }, 30));
    return run;
  }

  test::TestContext tc;
  std::string body;
  std::vector<std::string> ranges;
  test::LocalHttpServer server;
};

TEST_F(LCDownloadManagerTest, AnInterruptedDownloadContinuesFromTheBytesKept) {
  auto folder = LCDownloadManager::downloadFolder();
  EXPECT_EQ(folder, tc.ctx().sandbox().documents() / "Varistel" / "Download");
  ASSERT_TRUE(fnd::writeFileAtomic(folder / "wuvowebappVideo.mp4", body.substr(0, 1000)));
  Run run = download("wuvowebappVideo.mp4");
  EXPECT_EQ(run.succeeded, true);
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=1000-"}));
  ASSERT_FALSE(run.received.empty());
  // Progress counts the 1000 bytes kept from before, not just those of this request.
  EXPECT_GE(run.received.front(), 1000);
  EXPECT_DOUBLE_EQ(run.fractions.back(), 1.0);
  EXPECT_EQ(fnd::readFile(folder / "wuvowebappVideo.mp4"), body);
  EXPECT_EQ(LCDownloadManager::fileSizeForPath(folder / "wuvowebappVideo.mp4"), 100000);
}

TEST_F(LCDownloadManagerTest, AnEmptyFileCountsAsAbsent) {
  ASSERT_TRUE(fnd::writeFileAtomic(LCDownloadManager::downloadFolder() / "v.mp4", ""));
  EXPECT_EQ(download("v.mp4").succeeded, true);
  // The recorded header is empty: no range is asked for, and the whole body is fetched.
  EXPECT_EQ(ranges, (std::vector<std::string>{""}));
}

TEST_F(LCDownloadManagerTest, ACompleteFileSucceedsAgainWithoutItsBody) {
  ASSERT_TRUE(fnd::writeFileAtomic(LCDownloadManager::downloadFolder() / "v.mp4", body));
  // The file already has all 100000 bytes, so the server answers 416. The manager takes that as
  // done, and the file has to stay as it was.
  EXPECT_EQ(download("v.mp4").succeeded, true);
  EXPECT_EQ(fnd::readFile(LCDownloadManager::downloadFolder() / "v.mp4"), body);
}

TEST_F(LCDownloadManagerTest, NamesOutsideTheFolderFailWithoutARequest) {
  // A refused name still reports through the failure callback; otherwise the helper would wait out
  // its 30 seconds.
  for (const char* name : {"", ".", "..", "../x.mp4", "a/b"})
    EXPECT_EQ(download(name).succeeded, false) << name;
  EXPECT_TRUE(ranges.empty());
  EXPECT_EQ(LCDownloadManager::fileSizeForPath(tc.ctx().sandbox().documents() / "missing"), 0);
}

}  // namespace
