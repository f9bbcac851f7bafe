// Document download commands against a server on 127.0.0.1: documents go
// into Documents/PageFiles and are previewed when asked for again; progress
// texts go to the download's callback.

#include <gtest/gtest.h>

#include <atomic>

#include "bridge/BridgeFixture.h"
#include "foundation/Files.h"
#include "support/LocalHttpServer.h"
#include "ui/PreviewController.h"

namespace qvb::test {
namespace {

// Checks the download commands from the page's side to the file on disk. The fixture opens a
// bridge with its switch on and a local server whose one route counts its hits. A test posts a
// command, runs the loop until the file is in place, then judges by the file, the scripts run in
// the page and the request count. The server starts in the constructor, since the tests put its
// address into their commands.
class DownloadDocumentsTest : public ::testing::Test {
 protected:
  DownloadDocumentsTest() : f(fnd::Value{{"isjsDownloadFile", "1"}}) {
    auto& s = server.server();
    s.Get("/doc.pdf", [this](const httplib::Request&, httplib::Response& res) {
      ++documentRequests;
      res.set_content(std::string(200000, 'd'), "application/pdf");
    });
    server.start();
  }

  void command(const std::string& name, fnd::Value body) {
    body["methodName"] = name;
    f.post("local_tarvex_obj", std::move(body));
  }
  // Progress replies to `callback` so far.
  std::vector<std::string> progressOf(const std::string& callback) {
    // For callback "p" the script p('1.000000') has 13 characters: the cut starts at 3 and takes
    // 13 - 1 - 4 = 8, which leaves 1.000000.
    std::vector<std::string> out;
    for (const auto& script : f.page->evaluatedScripts())
      if (script.rfind(callback + "('", 0) == 0)
        out.push_back(script.substr(callback.size() + 2, script.size() - callback.size() - 4));
    return out;
  }
  BridgeFixture f;
  std::atomic<int> documentRequests{0};
  // Declared last and so destroyed first, while the counter its handler writes to still exists.
  LocalHttpServer server;
};

TEST_F(DownloadDocumentsTest, ADocumentDownloadsWithProgressThenPreviewsWithoutARequest) {
  auto file = f.tc.ctx().sandbox().documents() / "PageFiles" / "report.pdf";
  command("IOSDownloadOtherFile",
          {{"fileUrl", server.url("/doc.pdf")}, {"fileName", "report.pdf"}, {"callbackMethod", "p"}});
  // The last fraction comes before the completion that moves the file in.
  ASSERT_TRUE(f.tc.loop().waitUntil(
      [&] {
        return !progressOf("p").empty() && progressOf("p").back() == "1.000000" &&
               std::filesystem::exists(file);
      },
      20));
  // Compared inside EXPECT_TRUE, so a mismatch does not print 200000 characters.
  EXPECT_TRUE(fnd::readFile(file) == std::string(200000, 'd'));
  EXPECT_FALSE(f.root->presentedViewController()) << "no preview after the download";
  command("IOSDownloadOtherFile",
          {{"fileUrl", server.url("/doc.pdf")}, {"fileName", "report.pdf"}, {"callbackMethod", "p"}});
  // The loop is not run after the second command, so the preview must already be up when post
  // returns.
  auto preview = std::dynamic_pointer_cast<ui::PreviewController>(f.root->presentedViewController());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->currentPreviewItem(), file);
  EXPECT_EQ(documentRequests.load(), 1);
}

TEST_F(DownloadDocumentsTest, NamesThatAreNoPlainFileNameDoNothing) {
  for (const char* name : {"", ".", "..", "a/b", "../x", "../../Library/Preferences/x"})
    command("IOSDownloadOtherFile",
            {{"fileUrl", server.url("/doc.pdf")}, {"fileName", name}, {"callbackMethod", "p"}});
  EXPECT_EQ(documentRequests.load(), 0);
  EXPECT_TRUE(f.newScripts().empty());
}

TEST_F(DownloadDocumentsTest, ShowWithoutAStoredCallbackDownloadsSilently) {
  command("IOSDownloadShowOtherFile", {{"fileUrl", server.url("/doc.pdf")}, {"fileName", "quiet.pdf"}});
  auto file = f.tc.ctx().sandbox().documents() / "PageFiles" / "quiet.pdf";
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return std::filesystem::exists(file); }, 20));
  // Lets work still queued after the file's arrival run, so a late script would be seen below.
  f.tc.loop().runUntilIdle();
  EXPECT_EQ(f.newScripts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qvb::test
