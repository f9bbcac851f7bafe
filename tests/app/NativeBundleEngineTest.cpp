// qvb-app in the real engine on examples/native with its events: the list
// tab pages to "没有更多", an item pushes a web page the engine loads, the
// categories and their items show, and the web tab's link pushes another
// list; the bars, the member page's rows, the side menu's rows and what its
// entries open (About, the red packet, its own address in the web tab). The
// bundle's site is served by qvb-serve on a free port.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/QvbAppProcess.h"
#include "foundation/Plist.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

extern char** environ;

namespace qvb::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withPort(std::string text, int port) {
  const std::string from = "127.0.0.1:8766", to = "127.0.0.1:" + std::to_string(port);
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// qvb-serve on `root` and `port` while it lives.
class Serve {
 public:
  Serve(const fs::path& root, int port) {
    const std::string program = (binaryDir() / "tools" / "qvb-serve" / "qvb-serve").string();
    const std::string rootText = root.string(), portText = std::to_string(port);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(rootText.c_str()),
                               const_cast<char*>(portText.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~Serve() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

// The index of the first trace line starting with `prefix`, or -1.
long firstStarting(const AppRun& run, const std::string& prefix) {
  return run.first([&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

TEST(NativeBundleEngine, ListsPageToTheEndCategoriesShowAndLinksPushPages) {
  if (!web::engine::EngineWebViewFactory::displayAvailable())
    GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
  TempDir dir;
  int port = 0;
  {
    LocalHttpServer probe;
    probe.start();
    port = probe.port();
  }
  const fs::path source = sourceDir() / "examples" / "native";
  for (const auto& entry : fs::recursive_directory_iterator(source / "site")) {
    const fs::path to = dir / "site" / fs::relative(entry.path(), source / "site");
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else {
      fs::create_directories(to.parent_path());
      std::ofstream(to, std::ios::binary) << withPort(readFile(entry.path()), port);
    }
  }
  auto config = fnd::plistParse(withPort(readFile(source / "Setting.plist"), port));
  ASSERT_TRUE(config);
  fs::create_directories(dir / "bundle");
  writeConfig(dir / "bundle", *config);
  fs::copy_file(source / "Info.plist", dir / "bundle" / "Info.plist");
  fs::copy_file(sourceDir() / "examples" / "home" / "tab.png", dir / "bundle" / "tab.png");
  Serve serve(dir / "site", port);
  ASSERT_TRUE(serve.running());

  std::vector<std::string> args = {"--bundle",
                                   (dir / "bundle").string(),
                                   "--data",
                                   (dir / "data").string(),
                                   "--engine",
                                   "webkit",
                                   "--trace",
                                   "--run-for",
                                   "90",
                                   "--events",
                                   "-",
                                   "--setting",
                                   "QVB_REACHABILITY_HOST=127.0.0.1",
                                   "--setting",
                                   "QVB_BUILDER_HOST=http://127.0.0.1:" + std::to_string(port)};
  AppRun run = runQvbApp(args, dir.path(), withPort(readFile(source / "events.txt"), port));
  const std::string site = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(run.status, 0) << run.both();
  EXPECT_EQ(run.err.find("the run ended before the events did"), std::string::npos) << run.both();
  EXPECT_GE(run.first("collection cell 0.1 GoodsView3CollectionViewCell 192.5,0 177.5x310"), 0) << run.both();
  const long ended = run.first("refresh footer 没有更多");
  EXPECT_GT(ended, firstStarting(run, "collection section 0 items=12 ")) << run.both();
  // An item pushes a web page that the engine loads.
  const long pushed = run.first("push ViewController animated=1");
  EXPECT_GT(pushed, ended) << run.both();
  EXPECT_GT(run.first("web loaded " + site + "/goods/1.html"), pushed) << run.both();
  // The categories, the first selected, and their items page by page.
  EXPECT_GE(run.first("category row 0 水果 weight=0.3 selected"), 0) << run.both();
  EXPECT_GT(run.first("category item 0 白菜"), run.first("category row 1 蔬菜 weight=0.3 selected"))
      << run.both();
  EXPECT_GE(run.first("category item 9 梨0"), 0) << run.both();
  // The web tab's link: another list page, from its own address.
  EXPECT_GT(run.first("push ListViewController animated=1"),
            firstStarting(run, "web loaded " + site + "/web.html"))
      << run.both();
  EXPECT_GE(firstStarting(run, "collection cell 0.1 ListLeftImgCollectionViewCell"), 0) << run.both();
  // No request of the list traces its query.
  EXPECT_GE(firstStarting(run, "request GET " + site + "/api/shoes.json"), 0) << run.both();
  EXPECT_TRUE(run.with("cid=").empty()) << run.both();

  // The bars as a person sees them: title, colours, button pictures.
  EXPECT_GE(
      firstStarting(run, "native bar title=Native list hidden=0 color=1E88E5FF titleColor=FFFFFFFF left="), 0)
      << run.both();
  EXPECT_GE(firstStarting(run, "native bar title=Categories hidden=0 color=43A047FF"), 0) << run.both();
  EXPECT_GE(firstStarting(run, "native bar title=Member hidden=0 color=8E24AAFF titleColor=FFFFFFFF"), 0)
      << run.both();

  // The side menu: header, strip and rows, then what the entries open.
  EXPECT_GE(run.first("menu header icon=tab name=QVB Native"), 0) << run.both();
  EXPECT_GE(run.first("menu strip picture=" + site + "/ad.png"), 0) << run.both();
  EXPECT_GE(run.first("menu row 0 text=分享 icon=tab right=none align=left"), 0) << run.both();
  EXPECT_GE(run.first("menu row 2 text=关于我们 icon=tab right=tab align=left"), 0) << run.both();
  EXPECT_GE(run.first("menu row 3 text=清除缓存 icon=none right=none align=center"), 0) << run.both();
  EXPECT_GE(run.first("menu row 7 text=Menu page icon=none right=none align=left"), 0) << run.both();
  const long opened = run.first("drawer open");
  EXPECT_GT(opened, run.first("event tap nav-right")) << run.both();
  EXPECT_GT(run.first("menu share panel 系统分享,浏览器打开,复制链接 picture=1"), opened) << run.both();
  EXPECT_GT(firstStarting(run, "about title=关于我们 name=QVB Native V1.0.0 build=1.0.0 (1)"), opened)
      << run.both();
  // The first red-packet tap only asks; the second opens the reply's page.
  const long redPacket = run.first("web loaded " + site + "/redpacket.html");
  EXPECT_GT(redPacket, firstStarting(run, "request POST " + site + "/public/adv/index/appcount"))
      << run.both();
  EXPECT_GT(run.first("drawer closed"), redPacket) << run.both();

  // The member page: its header and rows; a row's link opens with its token
  // kept out of every line.
  EXPECT_GE(firstStarting(run, "member item 0 "), 0) << run.both();
  const long memberRow = firstStarting(run, "member item 1 ");
  EXPECT_GE(memberRow, 0) << run.both();
  EXPECT_NE(run.lines()[static_cast<std::size_t>(std::max(0L, memberRow))].find(
                " row title=My orders img=" + site + "/ad.png"),
            std::string::npos)
      << run.both();
  EXPECT_GT(run.first("web loaded " + site + "/orders.html"), memberRow) << run.both();
  EXPECT_EQ(run.both().find("token="), std::string::npos) << run.both();

  // From the web tab, the menu's own address loads there.
  const long reopened =
      run.first([&, n = 0](const std::string& line) mutable { return line == "drawer open" && ++n == 2; });
  EXPECT_GT(reopened, opened) << run.both();
  EXPECT_GT(run.first("web loaded " + site + "/menu.html"), reopened) << run.both();
}

}  // namespace
}  // namespace qvb::test
