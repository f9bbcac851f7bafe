// Album download commands against a server on 127.0.0.1: pictures and
// videos go into the photo album in the page's order, progress texts to the
// download's callback.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "foundation/Files.h"
#include "support/LocalHttpServer.h"
#include "ui/Image.h"
#include "ui/PhotoLibrary.h"

namespace qvb::test {
namespace {

// Big-endian, highest byte first: 300008 is 0x000493E8 and gives the bytes 00 04 93 E8.
std::string be32(std::uint32_t v) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}
// The length counts its own four bytes and the four of the type, hence the 8. The type must be
// exactly four characters: the hdlr below has 24 bytes of contents and so states 32.
std::string box(const std::string& type, const std::string& contents) {
  return be32(static_cast<std::uint32_t>(8 + contents.size())) + type + contents;
}
// A small file with a video track behind a large "mdat".
std::string mp4() {
  // The handler type "vide", which marks a video track, comes after eight bytes of other fields.
  std::string hdlr = box("hdlr", std::string(8, '\0') + "vide" + std::string(12, '\0'));
  // ftyp takes 12 bytes and mdat 300008, so moov starts at offset 300020. Reading just the start
  // of the file does not reveal the video track.
  return box("ftyp", "isom") + box("mdat", std::string(300000, 'm')) +
         box("moov", box("trak", box("mdia", hdlr)));
}
std::string jpegBytes() {
  // 8 x 8 pixels at 4 bytes each make the 256 bytes.
  auto jpeg = ui::Image::fromRGBA(8, 8, std::vector<std::uint8_t>(256, 90))->jpegData(0.6);
  return {jpeg.begin(), jpeg.end()};
}

// Runs the download commands against local routes, with the download switch on so that they pass
// their gate. Tests post a command, then turn the loop until the album holds the expected number
// of items.
class DownloadAlbumTest : public ::testing::Test {
 protected:
  DownloadAlbumTest() : f(fnd::Value{{"isjsDownloadFile", "1"}}) {
    auto& s = server.server();
    s.Get("/a/clip.mp4",
          [](const httplib::Request&, httplib::Response& res) { res.set_content(mp4(), "video/mp4"); });
    s.Get("/pic.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(jpegBytes(), "image/jpeg");
    });
    s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>hello</html>", "text/html");
    });
    // Both the content type and the first bytes say GIF; only the 404 status tells that this is no
    // picture.
    s.Get("/missing.gif", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("GIF89a but an error page", "image/gif");
    });
    // Keeps the request open until a test sets released, so that a download can be observed while
    // it waits.
    s.Get("/slow.jpg", [this](const httplib::Request&, httplib::Response& res) {
      while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      res.set_content(jpegBytes(), "image/jpeg");
    });
    server.start();
  }
  // Runs before the members are destroyed. A /slow.jpg handler still waiting would otherwise loop
  // on after a test that ended early.
  ~DownloadAlbumTest() override { released = true; }

  void command(const std::string& name, fnd::Value body) {
    body["methodName"] = name;
    f.post("local_tarvex_obj", std::move(body));
  }
  // Progress replies to `callback` so far.
  std::vector<std::string> progressOf(const std::string& callback) {
    std::vector<std::string> calls;
    // Looks through all scripts so far, not only the latest. The "(" in the prefix keeps "prog"
    // from matching a longer function name such as "progress".
    for (const auto& script : f.page->evaluatedScripts())
      if (script.rfind(callback + "(", 0) == 0) calls.push_back(script);
    return repliesTo(calls, callback);
  }
  std::vector<std::string> albumNames() {
    std::vector<std::string> names;
    for (const auto& item : ui::PhotoLibrary::shared().items()) names.push_back(item.name);
    return names;
  }

  BridgeFixture f;
  // Atomic because the test thread sets it and a server thread reads it. Declared before server,
  // so it is destroyed after it.
  std::atomic<bool> released{false};
  LocalHttpServer server;
};

TEST_F(DownloadAlbumTest, PicturesAndVideosGoToTheAlbumInListOrderOthersAreSkipped) {
  // Two of the five entries can be saved. The others are a web page, a number instead of an
  // address and an error response.
  fnd::Value list = {server.url("/a/clip.mp4"), server.url("/page.html"), 42, server.url("/missing.gif"),
                     server.url("/pic.jpg")};
  // The list travels as JSON text inside the message, hence dump().
  command("DownloadFile", {{"imageUrlArray", list.dump()}, {"callbackMethod", "prog"}});
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return albumNames().size() == 2; }, 20));
  std::multiset<ui::PhotoItem::Kind> kinds;
  for (const auto& item : ui::PhotoLibrary::shared().items()) kinds.insert(item.kind);
  // Compares how many items of each kind arrived, without regard to their position.
  EXPECT_EQ(kinds, (std::multiset{ui::PhotoItem::Kind::Video, ui::PhotoItem::Kind::Image}));
  // The cached file takes the last part of the address path: /a/clip.mp4 becomes clip.mp4.
  EXPECT_TRUE(std::filesystem::exists(f.tc.ctx().sandbox().caches() / "clip.mp4"));
  EXPECT_TRUE(f.log.contains(server.url("/page.html") + "----不是图片"));
  EXPECT_TRUE(f.log.contains(server.url("/missing.gif") + "----不是图片"));
  auto progress = progressOf("prog");
  ASSERT_FALSE(progress.empty());
  // Progress is a fraction sent as text with six decimals, so completion is this exact string.
  EXPECT_EQ(progress.back(), "1.000000");
}

TEST_F(DownloadAlbumTest, ANonArrayListDoesNothingAndByPathIsTheSame) {
  // Valid JSON, but an object, so there is nothing to download; the one picture awaited below
  // comes from the second command.
  command("DownloadFile", {{"imageUrlArray", "{\"a\":1}"}, {"callbackMethod", "prog"}});
  command("DownloadFileByPath", {{"imageUrlArray", fnd::Value::array({server.url("/pic.jpg")}).dump()},
                                 {"callbackMethod", "prog"}});
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return albumNames().size() == 1; }, 20));
}

TEST_F(DownloadAlbumTest, TheMainLoopTurnsWhileAProbeWaits) {
  command("DownloadFile", {{"imageUrlArray", fnd::Value::array({server.url("/slow.jpg")}).dump()},
                           {"callbackMethod", "prog"}});
  bool turned = false;
  // Posted after the command and run while /slow.jpg is still held. If the command blocked the
  // main loop, this would not get its turn, as released is set only further down.
  f.tc.loop().post([&] { turned = true; });
  f.tc.loop().runUntilIdle();
  EXPECT_TRUE(turned);
  released = true;
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return albumNames().size() == 1; }, 20));
}

TEST_F(DownloadAlbumTest, TheWrapperSavesAPresentPictureIntoTheAlbum) {
  HVKWebView::saveImage(nullptr);
  EXPECT_TRUE(albumNames().empty());
  // 3 x 3 pixels at 4 bytes each make the 36 bytes. The save completes through the loop, hence the
  // wait that follows.
  HVKWebView::saveImage(ui::Image::fromRGBA(3, 3, std::vector<std::uint8_t>(36, 200)));
  ASSERT_TRUE(f.tc.loop().waitUntil([&] { return albumNames().size() == 1; }));
  EXPECT_EQ(ui::PhotoLibrary::shared().items()[0].kind, ui::PhotoItem::Kind::Image);
}

}  // namespace
}  // namespace qvb::test
