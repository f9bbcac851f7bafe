/*
 * Checks how a remote file is recognised as video by its MP4 structure. Helpers build small box
 * trees and a file whose huge middle part exists only as a number; a local server hands out the
 * byte ranges asked for and counts what it sent. The server reads the fixture's file and status,
 * so a test sets both before it calls probe(), which runs the loop until the answer is there. The
 * parser for the "moov" contents is also called directly with damaged input.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "device/MediaProbe.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

std::string box(const std::string& type, const std::string& contents) {
  // The size counts its own 4 bytes and the 4 of the type, and goes out high byte first: the 28
  // bytes of "hdlr" contents below give 36, or 00 00 00 24 in hex.
  std::uint32_t size = static_cast<std::uint32_t>(8 + contents.size());
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xFF);
  return out + type + contents;
}

std::string moovWithHandler(const std::string& handler) {
  // The handler code must be four characters, placed after 8 zero bytes; it alone makes the track
  // "vide" or "soun".
  std::string hdlr = box("hdlr", std::string(8, '\0') + handler + std::string(12, '\0') + "name");
  return box("moov", box("mvhd", std::string(100, '\0')) +
                         box("trak", box("tkhd", std::string(84, '\0')) +
                                         box("mdia", box("mdhd", std::string(24, '\0')) + hdlr)));
}

// A file of an "ftyp", an "mdat" of `mdatSize` bytes that is never held in
// memory (a 64-bit size), and a "moov"; served by ranges only.
struct VirtualMp4 {
  std::string head;
  std::uint64_t mdatSize = 0;
  std::string tail;
  std::uint64_t size() const { return head.size() + mdatSize + tail.size(); }
  char at(std::uint64_t i) const {
    if (i < head.size()) return head[i];
    // The payload is made up as zeros on demand, so a 4 GiB file costs no memory.
    if (i < head.size() + mdatSize) return 0;
    return tail[i - head.size() - mdatSize];
  }
};

VirtualMp4 mp4(std::uint64_t mdatPayload, const std::string& handler) {
  VirtualMp4 f;
  f.head = box("ftyp", "isom\0\0\0\0isomiso2mp41");
  // The 64-bit size includes the 16-byte header: 4 type bytes, 4 bytes holding the marker 1, and 8
  // for the size itself. A payload of 4 GiB gives 0x100000010, too large for 32 bits.
  std::uint64_t size = 16 + mdatPayload;
  // The explicit length is needed, as the literal begins with zero bytes and would otherwise end
  // at once.
  std::string header = std::string("\0\0\0\1", 4) + "mdat";
  for (int shift = 56; shift >= 0; shift -= 8) header += static_cast<char>((size >> shift) & 0xFF);
  f.head += header;
  f.mdatSize = mdatPayload;
  f.tail = moovWithHandler(handler);
  return f;
}

class MediaProbeTest : public ::testing::Test {
 protected:
  MediaProbeTest() {
    server.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler cuts the range itself; with the parsed ranges left in place, httplib would
      // apply them again to the finished body.
      const_cast<httplib::Request&>(req).ranges.clear();
      if (status != 200) {
        res.status = status;
        // The error body is the beginning of the MP4 file, so the probe has to go by the status as
        // well.
        res.set_content(file.head, "text/plain");
        return;
      }
      std::string range = req.get_header_value("Range");
      auto dash = range.find('-');
      // Expects both ends to be given: in "bytes=100-199" the dash is at 9, so 3 characters from 6
      // give 100. The end is inclusive and is cut to the last byte of the file.
      std::uint64_t from = std::stoull(range.substr(6, dash - 6));
      std::uint64_t to = std::min<std::uint64_t>(std::stoull(range.substr(dash + 1)), file.size() - 1);
      std::string body;
      for (std::uint64_t i = from; i <= to; ++i) body += file.at(i);
      served += body.size();
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                                          std::to_string(file.size()));
      res.set_content(body, "video/mp4");
    });
    server.start();
  }

  bool probe(const std::string& url = {}) {
    std::optional<bool> answer;
    int answers = 0;
    dev::MediaProbe::hasVideoTrack(tc.ctx().httpClient(), url.empty() ? server.url("/v.mp4") : url,
                                   [&](bool isVideo) {
                                     answer = isVideo;
                                     ++answers;
                                   });
    EXPECT_FALSE(answer) << "answered before the call returned";
    EXPECT_TRUE(tc.loop().waitUntil([&] { return answer.has_value(); }));
    // Runs what is left on the loop, so that a second answer would be counted before the check for
    // exactly one.
    tc.loop().runUntilIdle();
    EXPECT_EQ(answers, 1);
    return answer.value_or(false);
  }

  test::TestContext tc;
  VirtualMp4 file;
  int status = 200;
  std::atomic<std::uint64_t> served{0};
  // Declared last and so destroyed first, while the file, status and counter its handler uses
  // still exist.
  test::LocalHttpServer server;
};

TEST_F(MediaProbeTest, FindsTheVideoTrackBehindAHugeMdatWithoutReadingIt) {
  file = mp4(4ull << 30, "vide");
  EXPECT_TRUE(probe());
  // Under 4 KiB for a file of over 4 GiB: the probe must jump over "mdat" by its size.
  EXPECT_LT(served.load(), 4096u);
}

TEST_F(MediaProbeTest, OtherFilesAreNoVideo) {
  file = mp4(1000, "soun");
  EXPECT_FALSE(probe()) << "sound only";
  file = VirtualMp4{"<!doctype html><html><body>hello</body></html>", 0, ""};
  EXPECT_FALSE(probe()) << "a page";
  file = mp4(1000, "vide");
  // Nothing is expected to listen on this port, so the connection fails and the answer must still
  // arrive, as false.
  EXPECT_FALSE(probe("http://127.0.0.1:9/v.mp4")) << "a host that refuses";
  status = 404;
  EXPECT_FALSE(probe()) << "an error page";
}

TEST(MediaProbe, BrokenMoovBoxesAreNoVideo) {
  std::string good = moovWithHandler("vide");
  // The parser takes the contents of "moov", so the 8 bytes of its header are cut off.
  EXPECT_TRUE(dev::MediaProbe::moovHasVideoTrack(good.substr(8)));
  // Cuts the tree at every seventh byte, beginning with empty contents. The results are ignored;
  // the parser only has to get through each piece.
  for (std::size_t cut = 8; cut < good.size(); cut += 7)
    EXPECT_NO_FATAL_FAILURE(dev::MediaProbe::moovHasVideoTrack(std::string_view(good).substr(8, cut - 8)));
  // A box that claims 4 bytes is smaller than its own 8-byte header and must be refused.
  EXPECT_FALSE(dev::MediaProbe::moovHasVideoTrack(std::string("\0\0\0\4trak", 8)));
  EXPECT_FALSE(dev::MediaProbe::moovHasVideoTrack(""));
}

}  // namespace
