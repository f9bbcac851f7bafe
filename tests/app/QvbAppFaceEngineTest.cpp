// qvb-app in the real engine on the demo's face page, with a file camera, a
// scripted face library and the in-memory face cloud on 127.0.0.1: the page
// registers a face, logs in with it and passes a liveness check; another
// face gets the failure text. Pictures and videos reach the album from the
// media page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaceCloud.h"
#include "app/QvbAppProcess.h"
#include "foundation/Files.h"
#include "support/BundleFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"
#include "web/engine/EngineWebViewFactory.h"

namespace qvb::test {
namespace {

class QvbAppFaceEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!web::engine::EngineWebViewFactory::displayAvailable())
      GTEST_SKIP() << "no display: the engine tests run under `xvfb-run -a` (make test does this)";
    site.server().set_keep_alive_max_count(1);
    site.server().set_read_timeout(1, 0);
    site.server().set_mount_point("/", (binaryDir() / "examples" / "demo" / "site").string());
    serve::addFaceCloud(site.server());
    site.start();
  }
  // Runs the app on `page` with the camera showing `frames`, until `events`.
  AppRun run(const std::string& page, const std::vector<std::string>& frames, const std::string& events) {
    copyDemoBundle(dir / "bundle", fnd::Value{{"MainUrl", site.url(page)}});
    fnd::Value camera = {{"present", true}, {"authorization", "authorized"}, {"frames", frames}};
    EXPECT_TRUE(fnd::writeFileAtomic(
        dir / "fakes.json",
        fnd::Value{{"camera", camera}, {"face", {{"detection", {6, 0}}, {"liveness", {20, 27, 0}}}}}.dump()));
    std::vector<std::string> args = engineAppArgs(dir.path());
    args.push_back("--setting");
    args.push_back("QVB_FACE_CLOUD_HOST=" + site.url(""));
    return runQvbApp(args, dir.path(), events);
  }
  std::string picture(const char* name) {
    return (binaryDir() / "examples" / "demo" / "site" / "files" / name).string();
  }

  TempDir dir;
  LocalHttpServer site;
};

TEST_F(QvbAppFaceEngine, AFaceIsRegisteredLoggedInAndFoundAlive) {
  AppRun app = run("/face.html", {picture("photo.png")}, "wait-for web evaluate alive('0,检测成功')\nend\n");
  EXPECT_EQ(app.status, 0) << app.both();
  EXPECT_GE(app.first("event end"), 0) << app.both();
  auto evaluated = [&](const std::string& script) {
    return app.first([&](const std::string& l) { return l.find("web evaluate " + script) == 0; });
  };
  EXPECT_GE(evaluated("registered('0,注册完毕!')"), 0) << app.both();
  EXPECT_GE(evaluated("loggedIn('0,SUCCESS')"), 0) << app.both();
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Library" / "Caches" / "demo-user"));
  EXPECT_EQ(app.both().find("demo-face-secret"), std::string::npos) << "no secret in the trace";
}

TEST_F(QvbAppFaceEngine, AnotherFaceGetsTheFailureText) {
  run("/face.html", {picture("photo.png")}, "wait-for web evaluate registered('0,注册完毕!')\nend\n");
  std::filesystem::remove_all(dir / "data");
  AppRun app =
      run("/face.html?login", {(binaryDir() / "examples" / "demo" / "site" / "pictures" / "1.png").string()},
          "wait-for web evaluate loggedIn(\nend\n");
  EXPECT_GE(app.first([](const std::string& l) {
    return l.find("web evaluate loggedIn('-1,识别失败，请重试(35.0)')") == 0;
  }),
            0)
      << app.both();
}

TEST_F(QvbAppFaceEngine, TheMediaPageSavesAPictureAndAVideoToTheAlbum) {
  AppRun app = run("/media.html", {picture("photo.png")},
                   "wait-for web evaluate albumProgress('1.000000')\n"
                   "wait-for photo-library saved VID_\n"
                   "wait-for photo-library saved IMG_\n"
                   "end\n");
  EXPECT_EQ(app.status, 0) << app.both();
  EXPECT_GE(app.first("event end"), 0) << app.both();
}

}  // namespace
}  // namespace qvb::test
