// The tests' log capture over the platform's sinks: captures of one stream
// may overlap (a fixture's and a test's own) and each sees every line while
// it lives, whichever thread wrote it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "support/LogCapture.h"

namespace qvb::test {
namespace {

TEST(LogCapture, OverlappingCapturesEachSeeEveryLineOfTheirStreamFromAnyThread) {
  LogCapture fixtureLog(LogCapture::Log);
  std::vector<std::string> observed;
  auto testLog = std::make_unique<LogCapture>(LogCapture::Log,
                                              [&](std::string_view line) { observed.emplace_back(line); });
  LogCapture trace(LogCapture::Trace);

  fnd::log("main one");
  std::thread([] {
    for (int i = 0; i < 100; ++i) fnd::log("worker " + std::to_string(i));
  }).join();
  fnd::trace("shown");
  EXPECT_EQ(testLog->size(), 101u);
  EXPECT_EQ(testLog->count("worker "), 100);
  EXPECT_EQ(observed, testLog->lines());
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"shown"});

  // The test's capture ends; the fixture's goes on.
  testLog.reset();
  fnd::log("main two");
  EXPECT_EQ(fixtureLog.size(), 102u);
  EXPECT_TRUE(fixtureLog.contains("main two"));
  EXPECT_FALSE(fixtureLog.contains("shown"));
  fixtureLog.clear();
  EXPECT_TRUE(fixtureLog.empty());
}

TEST(LogCapture, ANewCaptureAfterTheLastEndedStartsEmptyAndCaptures) {
  { LogCapture first(LogCapture::Trace); }
  fnd::trace("nobody listens");
  LogCapture second(LogCapture::Trace);
  fnd::trace("heard");
  EXPECT_EQ(second.lines(), std::vector<std::string>{"heard"});
}

}  // namespace
}  // namespace qvb::test
