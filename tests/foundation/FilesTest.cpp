/*
 * Tests replacing a file as a whole and clearing up after writers that died. The write tests check
 * content, mode and error text, and count the folder's entries, since a temporary file left behind
 * would show up as one more. The sandbox test plants leftovers and lookalikes first, then
 * constructs a Sandbox, whose constructor does the removing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Files.h"
#include "support/TestContext.h"

namespace fnd = qvb::fnd;
namespace fs = std::filesystem;
using qvb::test::TempDir;

namespace {

// The mask drops the file type and keeps the permission, set-id and sticky bits. A file that
// cannot be examined gives 0, which matches no mode expected here.
unsigned modeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Counts direct children only, without going into subfolders.
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Sets the process's umask for one scope.
class Umask {
 public:
  // The mask belongs to the whole process, so the destructor must put the old one back or later
  // tests would run with it.
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

}  // namespace

TEST(WriteFileAtomic, ReplacesTheFileWithTheGivenModeAndLeavesNothingElse) {
  TempDir dir;
  const fs::path file = dir / "sub" / "store.plist";
  Umask wide(0);  // the mode is the one given, whatever the umask
  // Nothing has made "sub" yet: the write creates the missing parent folder. With no mode given,
  // the file gets 0644.
  ASSERT_TRUE(fnd::writeFileAtomic(file, "first"));
  EXPECT_EQ(fnd::readFile(file), "first");
  EXPECT_EQ(modeOf(file), 0644u);

  // The length, 6 + 1 + 5 = 12, is passed so that the text goes on past its NUL byte.
  fnd::WriteResult again = fnd::writeFileAtomic(file, std::string("second\0bytes", 12), fs::perms(0600));
  EXPECT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(fnd::readFile(file), std::string("second\0bytes", 12));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(entries(dir / "sub"), 1u);
}

TEST(WriteFileAtomic, AFailureSaysWhyAndLeavesTheOldFileUntouched) {
  TempDir dir;
  const fs::path file = dir / "list.txt";
  ASSERT_TRUE(fnd::writeFileAtomic(file, "old list"));
  fs::create_directory(dir / "folder");
  ASSERT_TRUE(fnd::writeFileAtomic(dir / "plain", "a file, not a folder"));

  // The two targets fail at different steps: a folder cannot be replaced by a file, and "plain" is
  // a file, so it cannot serve as a parent folder.
  struct Case {
    fs::path target;
    const char* why;
  };
  for (const Case& c :
       {Case{dir / "folder", "cannot replace"}, Case{dir / "plain" / "inside.txt", "cannot create"}}) {
    fnd::WriteResult result = fnd::writeFileAtomic(c.target, "new list");
    EXPECT_FALSE(result) << c.target;
    EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.target.string()), std::string::npos) << result.error;
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(fnd::readFile(dir / "plain"), "a file, not a folder");
  EXPECT_EQ(fnd::readFile(file), "old list");
  EXPECT_EQ(entries(dir.path()), 3u);  // no temporary file left behind
}

// Two writers of one file: each write lands whole, and the file ends as one
// of them.
TEST(WriteFileAtomic, ConcurrentWritersLeaveOneWholeVersion) {
  TempDir dir;
  const fs::path file = dir / "shared";
  const std::string a(64 * 1024, 'a'), b(64 * 1024, 'b');
  std::vector<std::thread> writers;
  // The pointer is captured by value because the loop variable changes before the threads are done
  // with it.
  for (const std::string* text : {&a, &b})
    writers.emplace_back([&, text] {
      for (int i = 0; i < 20; ++i) EXPECT_TRUE(fnd::writeFileAtomic(file, *text));
    });
  for (auto& w : writers) w.join();
  auto bytes = fnd::readFile(file);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(*bytes == a || *bytes == b);
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(Sandbox, AtStartRemovesWhatAKilledDurableWriteLeftAndNothingElse) {
  TempDir dir;
  const fs::path root = dir.path() / "box";
  struct Case {
    const char* path;
    bool left;  // a writer's leftover, removed
  };
  // A leftover has a name, then ".tmp-", then exactly six letters or digits at the very end. The
  // others break one part each: "1" is too short, ".txt" follows, "ab-def" has a hyphen, and the
  // last has no name in front.
  const Case cases[] = {{"Library/Preferences/app.plist.tmp-Ab12Cd", true},
                        {"Documents/mainData.plist.tmp-zz9zz9", true},
                        {"Library/Caches/deep/x.png.tmp-000000", true},
                        {"Documents/mainData.plist", false},
                        {"Documents/notes.tmp-1", false},
                        {"Documents/a.tmp-abcdef.txt", false},
                        {"Documents/b.tmp-ab-def", false},
                        {"Documents/.tmp-abcdef", false}};
  for (const auto& c : cases) {
    fs::create_directories((root / c.path).parent_path());
    ASSERT_TRUE(fnd::writeFileAtomic(root / c.path, "x"));
  }
  // A folder of that form is no write's temporary file.
  fs::create_directories(root / "Documents" / "d.tmp-abcdef");
  // The planted files must exist by now, as the sweep happens during construction.
  fnd::Sandbox sandbox(root);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(root / c.path), !c.left) << c.path;
  EXPECT_TRUE(fs::is_directory(root / "Documents" / "d.tmp-abcdef"));
}
