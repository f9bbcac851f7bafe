// Runs the built qvb-bundle binary as a user would.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Files.h"
#include "foundation/Plist.h"
#include "foundation/Value.h"
#include "support/TestContext.h"

namespace fs = std::filesystem;
using qvb::fnd::Value;
using qvb::test::TempDir;

using qvb::test::binaryDir;

namespace {

fs::path toolPath() { return binaryDir() / "tools" / "qvb-bundle" / "qvb-bundle"; }

// Single quotes make the shell take `s` literally. A quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'. An empty string becomes '', which
// still reaches the tool as an argument.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Sends both output streams to files in a folder of this call and reads them back before `dir`
// removes it. Standard input is /dev/null, so a tool that reads it meets the end of file instead
// of waiting.
ToolRun run(const std::vector<std::string>& args) {
  TempDir dir;
  std::string cmd = shellQuote(toolPath().string());
  for (const auto& a : args) cmd += " " + shellQuote(a);
  cmd +=
      " >" + shellQuote((dir / "out").string()) + " 2>" + shellQuote((dir / "err").string()) + " </dev/null";
  int raw = std::system(cmd.c_str());
  ToolRun r;
  // system returns a wait status, not the exit code: an exit with 1 commonly arrives as 256, which
  // WEXITSTATUS turns back into 1. Anything but a normal exit becomes -1, a status that none of
  // the tests accept.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = qvb::fnd::readFile(dir / "out").value_or("");
  r.err = qvb::fnd::readFile(dir / "err").value_or("");
  return r;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string plistOf(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Enciphers `plist` into `dir`/Setting.txt with the tool; `dir` is then a bundle.
void makeBundle(const fs::path& dir, const std::string& plist) {
  fs::create_directories(dir);
  writeText(dir / "Setting.plist", plist);
  ToolRun r = run({"encrypt", (dir / "Setting.plist").string()});
  // A failure here returns from this helper only; the calling test goes on, without Setting.txt
  // having been written.
  ASSERT_EQ(r.status, 0) << r.err;
  writeText(dir / "Setting.txt", r.out);
}

class QvbBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
    // once and not as a string of failed runs.
    ASSERT_TRUE(fs::exists(toolPath())) << "qvb-bundle is not built at " << toolPath();
  }
  TempDir dir_;
};

}  // namespace

// Checks the round trip at two levels: show must print JSON equal in value to the parsed plist,
// while decrypt must return the very bytes that were enciphered. show is given the folder first
// and then the path of Setting.txt, so both forms of argument are covered.
TEST_F(QvbBundle, EncryptThenShowGivesBackTheDemoConfiguration) {
  auto clear = qvb::fnd::readFile(qvb::test::sourceDir() / "examples" / "demo" / "Setting.plist");
  ASSERT_TRUE(clear);
  auto expected = qvb::fnd::plistParse(*clear);
  ASSERT_TRUE(expected && expected->is_object());
  makeBundle(dir_.path(), *clear);

  ToolRun shown = run({"show", dir_.path().string()});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(qvb::fnd::parseJson(shown.out), *expected);

  ToolRun one = run({"show", (dir_.path() / "Setting.txt").string(), "MainUrl"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(qvb::fnd::parseJson(one.out), Value("http://127.0.0.1:8765/index.html"));

  ToolRun decrypted = run({"decrypt", (dir_.path() / "Setting.txt").string()});
  ASSERT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, *clear);
}

// Uses the bundle that the build produced instead of enciphering one here, and so also checks that
// Info.plist and the site were put beside the settings.
TEST_F(QvbBundle, TheBuiltDemoBundleShows) {
  fs::path demo = binaryDir() / "examples" / "demo";
  ASSERT_TRUE(fs::exists(demo / "Setting.txt")) << "the demo bundle is not built at " << demo;
  ToolRun r = run({"show", demo.string(), "JSControlDeviceID"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvb::fnd::parseJson(r.out), Value(true));
  EXPECT_TRUE(fs::is_regular_file(demo / "Info.plist"));
  EXPECT_TRUE(fs::is_regular_file(demo / "site" / "index.html"));
}

TEST_F(QvbBundle, ShowAppliesTheReadersTabbarRule) {
  // The file stores is_bottom_menu as true with an empty Tabbar, yet show must print false: it
  // gives the value after the reader's rule, not the stored one.
  makeBundle(dir_.path(), plistOf("<dict><key>Tabbar</key><array/><key>is_bottom_menu</key><true/></dict>"));
  ToolRun r = run({"show", dir_.path().string(), "is_bottom_menu"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvb::fnd::parseJson(r.out), Value(false));
}

TEST_F(QvbBundle, CheckReportsBadAndUnknownKeys) {
  // Four keys hold unsuitable values and is_bottom_mnu is a name the tool does not know, which
  // gives the 4 bad and 1 unknown below. MainUrl and HomePage must pass; HomePage's "2" is text,
  // like the "abc" that makes is_swipe bad.
  makeBundle(dir_.path(), plistOf("<dict>"
                                  "<key>MainUrl</key><string>http://x</string>"
                                  "<key>is_share</key><dict/>"
                                  "<key>is_swipe</key><string>abc</string>"
                                  "<key>HomePage</key><string>2</string>"
                                  "<key>Tabbar</key><string>none</string>"
                                  "<key>NavBarBgColor</key><array/>"
                                  "<key>is_bottom_mnu</key><true/>"
                                  "</dict>"));
  ToolRun r = run({"check", dir_.path().string()});
  // Findings exit with 1 but are printed on standard output, unlike the failures of
  // BadInputExitsOneWithOneLine, which leave it empty.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("bad: \"is_share\" (switch)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bad: \"is_swipe\" (integer)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bad: \"Tabbar\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("bad: \"NavBarBgColor\" (colour text)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unknown: \"is_bottom_mnu\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"MainUrl\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"HomePage\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 bad, 1 unknown"), std::string::npos) << r.out;
}

TEST_F(QvbBundle, CheckPassesTheDemoConfiguration) {
  makeBundle(dir_.path(),
             qvb::fnd::readFile(qvb::test::sourceDir() / "examples" / "demo" / "Setting.plist").value());
  ToolRun r = run({"check", dir_.path().string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The leading space matters: without it a count such as 10 bad would match too.
  EXPECT_NE(r.out.find(" 0 bad, 0 unknown"), std::string::npos) << r.out;
}

// Every failure is one line on standard error and exit status 1.
TEST_F(QvbBundle, BadInputExitsOneWithOneLine) {
  writeText(dir_ / "junk.txt", "not*base64");
  writeText(dir_ / "notplist.plist", "hello");
  // This bundle is readable with the default key, so the cases that use it fail only through the
  // key given or the absent MainUrl.
  makeBundle(dir_ / "empty", plistOf("<dict/>"));
  const std::vector<std::vector<std::string>> cases = {
      {"show", (dir_ / "junk.txt").string()},
      {"check", (dir_ / "junk.txt").string()},
      {"decrypt", (dir_ / "junk.txt").string()},
      {"show", (dir_ / "absent").string()},
      {"check", dir_.path().string()},  // a folder without Setting.txt
      {"encrypt", (dir_ / "notplist.plist").string()},
      {"--key", "AnotherKey012345", "show", (dir_ / "empty").string()},
      {"--key", "short", "show", (dir_ / "empty").string()},
      {"show", (dir_ / "empty").string(), "MainUrl"},
      {"frobnicate"},
      {},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_TRUE(r.out.empty()) << shown << r.out;
    // A run without arguments must still exit with 1 and print nothing on standard output, but the
    // form of its error text is left open.
    if (!args.empty()) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
      // rfind from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(r.err.rfind("qvb-bundle: ", 0), 0u) << shown << r.err;
    }
  }
}

TEST_F(QvbBundle, KeyAndIvCanBeOverridden) {
  writeText(dir_ / "c.plist", plistOf("<dict><key>MainUrl</key><string>u</string></dict>"));
  ToolRun enc =
      run({"--key", "AnotherKey012345", "--iv", "abcdefghijklmnop", "encrypt", (dir_ / "c.plist").string()});
  ASSERT_EQ(enc.status, 0) << enc.err;
  writeText(dir_ / "c.txt", enc.out);
  // Reading with the default key and IV must fail. If the options had been ignored, both runs
  // would have used the defaults and this one would succeed.
  EXPECT_EQ(run({"show", (dir_ / "c.txt").string()}).status, 1);
  ToolRun shown = run({"--key", "AnotherKey012345", "--iv", "abcdefghijklmnop", "show",
                       (dir_ / "c.txt").string(), "MainUrl"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(qvb::fnd::parseJson(shown.out), Value("u"));
}
