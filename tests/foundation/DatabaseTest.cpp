/*
 * Exercises the SQLite wrapper on real files in a folder made for each test: values bound to
 * placeholders and read back by column name, files that must not open, and a transaction whose
 * process is killed. A result set starts before its first row, so next() has to succeed before a
 * column is read.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Database.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;

namespace {

TEST(Database, BoundParametersAndRowsByColumnName) {
  test::TempDir dir;
  Database db(dir / "t.sql");
  ASSERT_TRUE(db.open());
  ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (name text, size integer)"));
  // Pasted into the SQL, the quote would end the literal and the DROP would run; bound to a
  // placeholder, the text is only data.
  const std::string hostile = "x'); DROP TABLE t;--";
  // 5000000000 does not fit in 32 bits, so a narrower bind or read would change it.
  ASSERT_TRUE(
      db.executeUpdate("INSERT INTO t (name, size) VALUES (?, ?)", {hostile, std::int64_t{5000000000}}));
  auto rows = db.executeQuery("SELECT * FROM t WHERE name = ?", {hostile});
  ASSERT_TRUE(rows && rows->next());
  EXPECT_EQ(rows->textForColumn("NAME"), hostile);
  EXPECT_EQ(rows->int64ForColumn("size"), 5000000000);
  EXPECT_EQ(rows->int64ForColumn("missing"), 0);
  EXPECT_FALSE(rows->next());
  EXPECT_FALSE(db.executeUpdate("INSERT INTO nowhere VALUES (?)", {nullptr}));
  EXPECT_FALSE(db.executeQuery("SELEC nonsense"));
}

TEST(Database, FilesThatAreNoDatabaseDoNotOpen) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "folder.sql");
  EXPECT_FALSE(Database(dir / "folder.sql").open());
  // SQLite opens files lazily, so open() has to read from this one to notice that it is no
  // database.
  ASSERT_TRUE(writeFileAtomic(dir / "text.sql", std::string(4096, 'x')));
  EXPECT_FALSE(Database(dir / "text.sql").open());
  Database closed(dir / "never.sql");
  EXPECT_FALSE(closed.executeUpdate("SELECT 1"));
}

TEST(Database, AKilledTransactionLeavesAllOrNoneOfItsRows) {
  test::TempDir dir;
  auto path = dir / "k.sql";
  {
    // The block closes this connection before the fork, because an SQLite connection must not be
    // carried into a child process.
    Database db(path);
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (n integer)"));
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Database db(path);
    if (!db.open() || !db.beginTransaction()) _exit(1);
    for (std::int64_t i = 0; i < 10000; ++i) {
      db.executeUpdate("INSERT INTO t (n) VALUES (?)", {i});
      // The byte goes out after 5001 inserts, so the kill may land before, during or after the
      // commit; hence both 0 and 10000 rows are accepted below.
      if (i == 5000 && write(ready[1], "x", 1) != 1) _exit(1);
    }
    db.commit();
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  Database db(path);
  ASSERT_TRUE(db.open());
  auto count = db.executeQuery("SELECT count(*) AS c FROM t");
  ASSERT_TRUE(count && count->next());
  EXPECT_TRUE(count->int64ForColumn("c") == 0 || count->int64ForColumn("c") == 10000)
      << count->int64ForColumn("c");
  auto check = db.executeQuery("PRAGMA integrity_check");
  ASSERT_TRUE(check && check->next());
  EXPECT_EQ(check->textForColumn("integrity_check"), "ok");
}

}  // namespace
