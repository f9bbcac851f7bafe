/*
 * Runs downloads against a local HTTP server and checks three things: the file on disk, the result
 * reported, and the headers the server received. FileServer shapes its answers by a Serve mode
 * that a test sets before a request, and it records headers for the test to read afterwards. The
 * fixture's download() starts a transfer and turns the main loop until it completes, collecting
 * progress on the way. One test re-executes this binary as a child and kills it in mid-transfer,
 * to show that the part left behind can be resumed. The last one compares a bare libcurl handle
 * with the client.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Files.h"
#include "foundation/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;
namespace fs = std::filesystem;

namespace {

// Bytes that differ at every offset, so a misplaced part shows.
std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  // A xorshift generator with a fixed seed, so equal sizes give equal bytes on every run. The seed
  // must not be zero, because shifts and xors would keep the state at zero and fill the string
  // with one value.
  std::uint32_t x = 2463534242u;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// How the test server answers a request for the file.
enum class Serve {
  Ranges,          // 206 from the asked offset, 416 past the end
  IgnoreRange,     // always the whole body with 200
  RangeElsewhere,  // 206 that starts at 0 whatever was asked
  NotFound,
  ServerError,
  CutBody,   // announces the whole length, sends half
  NoLength,  // chunked, no Content-Length
  Slow,      // ranges, but stalls after 2 MiB until the test ends
  Trickle,   // the whole body, 1 KiB every 250 ms
};

// Serves one body under /f/ with any name after it. Requests are answered while a test runs its
// loop, so serve and disposition are set between transfers, and the recorded headers are read once
// a transfer is over.
struct FileServer {
  explicit FileServer(std::string body) : body(std::move(body)) {
    server.server().Get("/f/(.*)",
                        [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    server.start();
  }
  ~FileServer() {
    // Set before stop(), so that a Slow provider looping on it can return and a Trickle one gives
    // up at its next piece. It is atomic because providers read it while this thread writes it.
    stopping = true;
    server.stop();
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    // A missing header is recorded as an empty string. Each request thus adds one entry to all
    // three lists, and the same index in each means the same request.
    ranges.push_back(req.get_header_value("Range"));
    acceptEncodings.push_back(req.get_header_value("Accept-Encoding"));
    userAgents.push_back(req.get_header_value("User-Agent"));
    // The server answers ranges itself below; the library must not apply
    // them a second time.
    const_cast<httplib::Request&>(req).ranges.clear();
    std::size_t from = 0;
    std::string range = req.get_header_value("Range");
    // Only the start of the range is used: for "bytes=1000-" the number is read from "1000-" and
    // parsing stops at the dash. Without a Range header from stays 0.
    if (range.rfind("bytes=", 0) == 0) from = std::stoull(range.substr(6));
    if (!disposition.empty()) res.set_header("Content-Disposition", disposition);
    switch (serve) {
      case Serve::NotFound:
        res.status = 404;
        res.set_content("Gone", "text/html");
        return;
      case Serve::ServerError:
        res.status = 500;
        res.set_content("oops", "text/plain");
        return;
      case Serve::IgnoreRange:
        // With from at 0 both the 416 and the 206 branch below are passed over, and the status
        // stays 200.
        from = 0;
        break;
      case Serve::RangeElsewhere:
        // Misbehaves only when a later start was asked for. With a body of 50000 the header reads
        // "bytes 0-49999/50000", which a client resuming at 1000 must notice before it appends
        // anything.
        if (from > 0) {
          res.status = 206;
          res.set_header("Content-Range",
                         "bytes 0-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
          res.set_content(body, "application/octet-stream");
          return;
        }
        break;
      case Serve::CutBody:
        // The first call sends half of the announced length; the second starts at that half and
        // returns false, which breaks off the response. A body of 200000 gives exactly 100000
        // bytes on the client's side.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset >= body.size() / 2) return false;
                                   sink.write(body.data(), body.size() / 2);
                                   return true;
                                 });
        return;
      case Serve::Trickle:
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(250));
                                   sink.write(body.data() + offset,
                                              std::min<std::size_t>(1024, body.size() - offset));
                                   return !stopping;
                                 });
        return;
      case Serve::NoLength:
        // No length is announced, so the end has to be marked by sink.done(). A body of 50000 goes
        // out in one write, and the next call, at offset 50000, ends it.
        res.set_chunked_content_provider(
            "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
              if (offset >= body.size()) {
                sink.done();
                return true;
              }
              sink.write(body.data() + offset, std::min<std::size_t>(65536, body.size() - offset));
              return true;
            });
        return;
      default:
        break;
    }
    if (from >= body.size() && from > 0) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
      return;
    }
    // The last position is inclusive: resuming 50000 bytes at 1000 gives "bytes 1000-49999/50000".
    if (from > 0) {
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                          std::to_string(body.size() - 1) + "/" +
                                          std::to_string(body.size()));
    }
    // Copied into the provider, so a test may change serve for the next request while an earlier
    // Slow transfer is still stalled.
    bool slow = serve == Serve::Slow;
    res.set_content_provider(
        body.size() - from, "application/octet-stream",
        [this, from, slow](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // The offset counts from the start of the range, not of the file. Writes are capped at
          // 256 KiB, so eight of them reach 2 MiB exactly and the stall begins there; one uncapped
          // write could send the whole body at once.
          if (slow && offset >= 2 * 1024 * 1024) {
            while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return false;
          }
          sink.write(body.data() + from + offset, std::min<std::size_t>(length, 1 << 18));
          return true;
        });
  }

  std::string body;
  Serve serve = Serve::Ranges;
  std::string disposition;
  std::vector<std::string> ranges;
  std::vector<std::string> acceptEncodings;
  std::vector<std::string> userAgents;
  std::atomic<bool> stopping{false};
  // Declared last and so destroyed first, before the body and the lists that its handlers use.
  test::LocalHttpServer server;
};

class HttpDownloadTest : public ::testing::Test {
 protected:
  struct Outcome {
    DownloadResult result;
    std::vector<DownloadProgress> progress;
    // Whether the target existed at each progress report.
    std::vector<bool> targetAtProgress;
  };

  // Blocks until the completion arrives. The callbacks hold references to locals of this function,
  // which is why it turns the loop itself and does not return with the transfer under way. The
  // timeout given is the request's own; the 60 seconds of the wait are a separate bound for the
  // test.
  Outcome download(const std::string& url, const fs::path& target, DownloadMode mode, double timeout = 60) {
    Outcome out;
    std::optional<DownloadResult> done;
    HttpRequest rq;
    rq.url = url;
    rq.timeout = timeout;
    tc.ctx().httpClient().download(
        rq, target, mode,
        [&](const DownloadProgress& p) {
          EXPECT_TRUE(tc.loop().isMainThread());
          out.progress.push_back(p);
          // Has to be sampled inside the callback, as a look after the completion would show only
          // the final state.
          out.targetAtProgress.push_back(fs::exists(target));
        },
        [&](std::shared_ptr<const HttpOperation>, const DownloadResult& r) { done = r; });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return done.has_value(); }, 60));
    out.result = done.value_or(DownloadResult{});
    return out;
  }

  test::TestContext tc;
  // Initialised from tc, so it must stay declared after it.
  fs::path dir = tc.ctx().sandbox().documents() / "dl";
};

TEST_F(HttpDownloadTest, WholeFileAppearsOnlyAfterACompleteBodyWithProgressToTheEnd) {
  FileServer files(pattern(300000));
  fs::path target = dir / "doc.bin";
  Outcome out = download(files.server.url("/f/a/report.pdf"), target, DownloadMode::WholeFile);
  ASSERT_TRUE(out.result.ok()) << out.result.error->message;
  EXPECT_EQ(readFile(target), files.body);
  // Needed before the lines below: end() - 1 and back() are undefined for an empty list.
  ASSERT_FALSE(out.progress.empty());
  // Only the last report, delivered with the completion, sees the file.
  EXPECT_EQ(std::count(out.targetAtProgress.begin(), out.targetAtProgress.end() - 1, true), 0);
  EXPECT_EQ(out.progress.back().received, 300000);
  EXPECT_EQ(out.progress.back().expected, 300000);
  EXPECT_EQ(out.result.suggestedFilename, "report.pdf");
  // With a compressed body, byte counts and range offsets would no longer refer to the bytes of
  // the file.
  EXPECT_EQ(files.acceptEncodings.back(), "identity");
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(HttpDownloadTest, WholeFileFailuresLeaveTheTargetAsItWas) {
  FileServer files(pattern(100000));
  struct Case {
    Serve serve;
    long code;
  } cases[] = {{Serve::NotFound, UrlError::BadServerResponse},
               {Serve::ServerError, UrlError::BadServerResponse},
               {Serve::CutBody, UrlError::NetworkConnectionLost}};
  for (const auto& c : cases) {
    files.serve = c.serve;
    fs::path target = dir / "kept.txt";
    // Written anew for each case, so every failure is judged against a target known to hold "old".
    ASSERT_TRUE(writeFileAtomic(target, "old"));
    Outcome out = download(files.server.url("/f/x"), target, DownloadMode::WholeFile);
    ASSERT_FALSE(out.result.ok()) << static_cast<int>(c.serve);
    EXPECT_EQ(out.result.error->code, c.code) << static_cast<int>(c.serve);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // An error status is refused before any progress is reported, and the response still comes
    // with the error. A cut body does deliver bytes first, so progress is not checked for it.
    if (c.serve != Serve::CutBody) {
      EXPECT_TRUE(out.progress.empty());
      ASSERT_TRUE(out.result.response);
      EXPECT_EQ(out.result.response->status, c.serve == Serve::NotFound ? 404 : 500);
    }
  }
}

TEST_F(HttpDownloadTest, SuggestedNamesArePlainFileNames) {
  FileServer files("x");
  struct Case {
    std::string disposition, path, expected;
  } cases[] = {
      {"", "/f/a/clip.mp4?x=1", "clip.mp4"},
      {"attachment; filename=\"report 1.pdf\"", "/f/a", "report 1.pdf"},
      {"attachment; filename=../../x.mp4", "/f/a", "x.mp4"},
      {"attachment; filename=\"..\"", "/f/%2E%2E%2Fy.mp4", "y.mp4"},
      {"", "/f/", "unknown"},
  };
  // The header's name wins, reduced to its last component. The name ".." is unusable, so that case
  // falls back to the address, where %2E%2E%2Fy.mp4 decodes to ../y.mp4 and leaves y.mp4. The
  // query is not part of the name, and with neither source the name is "unknown".
  for (const auto& c : cases) {
    files.disposition = c.disposition;
    Outcome out = download(files.server.url(c.path), dir / "n", DownloadMode::WholeFile);
    EXPECT_EQ(out.result.suggestedFilename, c.expected) << c.disposition << " " << c.path;
  }
}

TEST_F(HttpDownloadTest, ResumesALargeFileFromWhatIsOnDisk) {
  FileServer files(pattern(64 * 1024 * 1024));
  fs::path target = dir / "big.bin";
  fs::create_directories(dir);
  ASSERT_TRUE(writeFileAtomic(target, std::string_view(files.body).substr(0, 1000)));
  Outcome out = download(files.server.url("/f/big"), target, DownloadMode::Resume);
  ASSERT_TRUE(out.result.ok()) << out.result.error->message;
  // Comparing the whole list also shows that a single request was made.
  EXPECT_EQ(files.ranges, (std::vector<std::string>{"bytes=1000-"}));
  ASSERT_FALSE(out.progress.empty());
  // Progress counts the bytes already on disk, so it does not start again from zero.
  EXPECT_GE(out.progress.front().received, 1000);
  EXPECT_EQ(out.progress.back().received, 64 * 1024 * 1024);
  EXPECT_EQ(out.progress.back().expected, 64 * 1024 * 1024);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 64 MiB strings on a mismatch.
  EXPECT_TRUE(readFile(target) == files.body);
}

TEST_F(HttpDownloadTest, ResumeAnswersTable) {
  const std::string body = pattern(50000);
  const std::string part = body.substr(0, 1000);
  struct Case {
    const char* name;
    Serve serve;
    std::string before;
    bool ok;
    std::string after;
  } cases[] = {
      {"no file: no range, the whole body", Serve::Ranges, "", true, body},
      {"a server ignoring the range rewrites the file", Serve::IgnoreRange, part, true, body},
      {"a 206 elsewhere fails, file untouched", Serve::RangeElsewhere, part, false, part},
      {"404 writes nothing", Serve::NotFound, part, false, part},
      {"500 writes nothing", Serve::ServerError, part, false, part},
      {"no length still completes", Serve::NoLength, "", true, body},
      {"416 at the end of a complete file", Serve::Ranges, body, true, body},
      {"416 for a file longer than the resource", Serve::Ranges, body + "zz", false, body + "zz"},
  };
  for (const auto& c : cases) {
    FileServer files(body);
    files.serve = c.serve;
    fs::path target = dir / "r.bin";
    fs::remove(target);
    if (!c.before.empty()) {
      ASSERT_TRUE(writeFileAtomic(target, c.before));
    }
    Outcome out = download(files.server.url("/f/r"), target, DownloadMode::Resume);
    EXPECT_EQ(out.result.ok(), c.ok) << c.name;
    EXPECT_TRUE(readFile(target).value_or("<none>") == c.after) << c.name;
    EXPECT_EQ(files.ranges.front(), c.before.empty() ? "" : "bytes=" + std::to_string(c.before.size()) + "-")
        << c.name;
    if (c.serve == Serve::NoLength) {
      ASSERT_FALSE(out.progress.empty());
      // -1 stands for a length the server did not announce.
      EXPECT_EQ(out.progress.back().expected, -1);
    }
  }
}

TEST_F(HttpDownloadTest, ACutBodyFailsAsALostConnectionAndResumesLater) {
  FileServer files(pattern(200000));
  files.serve = Serve::CutBody;
  fs::path target = dir / "cut.bin";
  Outcome out = download(files.server.url("/f/c"), target, DownloadMode::Resume);
  ASSERT_FALSE(out.result.ok());
  EXPECT_EQ(out.result.error->code, UrlError::NetworkConnectionLost);
  files.serve = Serve::Ranges;
  out = download(files.server.url("/f/c"), target, DownloadMode::Resume);
  ASSERT_TRUE(out.result.ok());
  // The half that arrived before the cut was kept, and the second attempt asks for the rest only.
  EXPECT_EQ(files.ranges.back(), "bytes=100000-");
  EXPECT_TRUE(readFile(target) == files.body);
}

// The other side of the next test: a child process that downloads until it
// is killed.
TEST(HttpDownloadChild, DownloadsUntilKilled) {
  const char* url = std::getenv("QVB_DOWNLOAD_CHILD_URL");
  const char* path = std::getenv("QVB_DOWNLOAD_CHILD_PATH");
  // In an ordinary run the variables are not set and the test skips itself; the parent test sets
  // them before it executes this binary again.
  if (!url || !path) GTEST_SKIP() << "run by KillingTheDownloaderLeavesAFileThatResumes";
  test::TestContext tc;
  HttpRequest rq;
  rq.url = url;
  tc.ctx().httpClient().download(rq, path, DownloadMode::Resume, {}, {});
  // The condition is never true, so the loop keeps the transfer going until the kill. The 120
  // seconds end the process if the kill never comes.
  tc.loop().waitUntil([] { return false; }, 120);
}

TEST_F(HttpDownloadTest, KillingTheDownloaderLeavesAFileThatResumes) {
  FileServer files(pattern(16 * 1024 * 1024));
  // The server stalls after 2 MiB of 16, so the file cannot be complete when the child is killed.
  files.serve = Serve::Slow;
  fs::path target = dir / "killed.bin";
  fs::create_directories(dir);
  std::string url = files.server.url("/f/k");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("QVB_DOWNLOAD_CHILD_URL", url.c_str(), 1);
    setenv("QVB_DOWNLOAD_CHILD_PATH", target.c_str(), 1);
    // Starts this same binary afresh with only the child test selected, so the download runs in a
    // new process with its own client. The _exit below is reached only if execl fails, and it
    // leaves without running the destructors and exit handlers copied from the parent.
    execl("/proc/self/exe", "child", "--gtest_filter=HttpDownloadChild.DownloadsUntilKilled", nullptr);
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  // Waits for 1 MiB on disk so that the kill lands in mid-transfer. The ec overloads report a file
  // that is not there yet without throwing.
  while (std::chrono::steady_clock::now() < deadline &&
         (!fs::exists(target, ec) || fs::file_size(target, ec) < 1024 * 1024))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // SIGKILL cannot be caught, so the child gets no chance to flush or tidy up. Waiting for it
  // before measuring the file makes sure that nothing is still writing.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  auto kept = fs::file_size(target, ec);
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, files.body.size());
  files.serve = Serve::Ranges;
  Outcome out = download(url, target, DownloadMode::Resume);
  ASSERT_TRUE(out.result.ok());
  EXPECT_EQ(files.ranges.back(), "bytes=" + std::to_string(kept) + "-");
  EXPECT_TRUE(readFile(target) == files.body);
}

// A download's time-out limits a stall, not its length: a slow body that
// keeps coming completes, one that stops fails after the limit and keeps its
// part for a resume.
TEST_F(HttpDownloadTest, AStallFailsAfterItsLimitWhileASlowBodyCompletes) {
  // 8 KiB at 1 KiB per 250 ms takes about 2 seconds, twice the limit of 1, while no gap comes near
  // the limit. The check on the elapsed time proves that the limit was really outlasted.
  FileServer trickling(pattern(8 * 1024));
  trickling.serve = Serve::Trickle;
  auto start = std::chrono::steady_clock::now();
  Outcome slow = download(trickling.server.url("/f/t"), dir / "slow.bin", DownloadMode::WholeFile, 1);
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_TRUE(slow.result.ok()) << slow.result.error->message;
  EXPECT_TRUE(readFile(dir / "slow.bin") == trickling.body);

  FileServer stalling(pattern(16 * 1024 * 1024));
  stalling.serve = Serve::Slow;
  fs::path target = dir / "stalled.bin";
  start = std::chrono::steady_clock::now();
  Outcome stalled = download(stalling.server.url("/f/s"), target, DownloadMode::Resume, 1);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(stalled.result.ok());
  EXPECT_EQ(stalled.result.error->code, UrlError::TimedOut) << stalled.result.error->message;
  // One second after the last byte, within the check's precision.
  EXPECT_GE(took, 1.0);
  EXPECT_LT(took, 1.6);
  // Everything received before the stall is on disk, up to the exact byte where the server
  // stopped.
  EXPECT_EQ(fs::file_size(target), 2u * 1024 * 1024);
}

TEST_F(HttpDownloadTest, AProbeReadsOnlyTheBytesItAsksFor) {
  FileServer files(pattern(8 * 1024 * 1024));
  HttpRequest rq;
  rq.url = files.server.url("/f/p");
  // The server offers all 8 MiB. Ending the transfer after 12 bytes must still count as success,
  // not as a lost connection.
  rq.probeBytes = 12;
  std::optional<HttpResult> got;
  tc.ctx().httpClient().send(rq, [&](auto, const HttpResult& r) { got = r; });
  ASSERT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 30));
  ASSERT_TRUE(got->ok());
  EXPECT_EQ(got->response->status, 200);
  EXPECT_EQ(got->response->body, files.body.substr(0, 12));
}

}  // namespace

// The bench's reference: bare libcurl on the client's terms asks exactly as
// a download of the client does, so the two cannot drift apart.
TEST_F(HttpDownloadTest, ABareHandleAsksAsTheClientsDownloadDoes) {
  FileServer files(pattern(300000));
  Outcome out = download(files.server.url("/f/a"), dir / "a.bin", DownloadMode::WholeFile);
  ASSERT_TRUE(out.result.ok()) << out.result.error->message;

  std::string body;
  HttpRequest request;
  request.url = files.server.url("/f/a");
  // The callback captures nothing, so that it can be passed as a plain function pointer, and it
  // reaches the string through the user argument. It returns the full byte count because libcurl
  // treats any other number as a write error.
  BareDownloadHandle handle(
      request,
      [](char* data, std::size_t size, std::size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
      },
      &body);
  ASSERT_NE(handle.easy(), nullptr);
  EXPECT_EQ(curl_easy_perform(static_cast<CURL*>(handle.easy())), CURLE_OK);
  EXPECT_TRUE(body == files.body);
  // Index 0 is the client's download and index 1 the bare handle's; a further request from either
  // would break the pairing.
  ASSERT_EQ(files.acceptEncodings.size(), 2u);
  EXPECT_EQ(files.acceptEncodings[1], files.acceptEncodings[0]);
  EXPECT_EQ(files.userAgents[1], files.userAgents[0]);
  EXPECT_EQ(files.ranges[1], files.ranges[0]);

  // An address the client refuses gives no handle at all.
  request.url = "file:///etc/passwd";
  EXPECT_EQ(BareDownloadHandle(request, nullptr, nullptr).easy(), nullptr);
}
