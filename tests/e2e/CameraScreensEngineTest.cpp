// The camera's screens in the app, reached as a person reaches them: a scan
// from the native home page's bar button (the scanner's title in its own
// weight) whose plain text shows in an alert on the page once the scanner
// has gone, and a face registration on a phone whose user was never asked
// for the camera, accepting or refusing. The camera and its prompt come from
// --fakes.

#include "e2e/AppEngineFixture.h"
#include "support/CodePicture.h"

namespace qvb::test {
namespace {

// Runs the app with a faked camera and judges it by the trace it prints. Each test writes the
// camera's picture and the fakes file, serves its pages, and passes launch() a script of waits and
// taps. The checks then compare positions in the trace: a larger index means a later event, and a
// negative one means the line never came. An index used as a lower bound is itself checked, since
// any line found would be greater than -1.
class CameraScreensEngineTest : public AppEngineTest {
 protected:
  // The first trace line containing `text`; -1 when none.
  static long firstWith(const AppRun& run, const std::string& text) {
    return run.first([&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  // Each call overwrites the same file, so it is written just before the launch that reads it.
  std::string writeFakes(const fnd::Value& fakes) {
    return writeText(dir_ / "fakes.json", fnd::toJson(fakes));
  }
};

TEST_F(CameraScreensEngineTest, APlainTextScannedFromTheHomePageShowsItsAlertOnThePage) {
  const std::string code = codePictureBytes("hello scanner", "375 667");
  // Stops here if no picture could be made, as the scanner would have nothing to read.
  ASSERT_FALSE(code.empty());
  writeText(dir_ / "code.png", code);
  PageServer site;
  site.server().Get("/api/home.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"all_data":[{"type":"piclist","list":[{"title":"g"}]}]})", "text/html");
  });
  site.page("/web.html", "<p>web</p>");
  site.start();
  // The btn_function value is a string of two quote characters, not an empty string.
  auto tab = [](const std::string& title, const std::string& url) {
    return fnd::Value{
        {"btn_txt", title}, {"btn_url", url}, {"btn_function", "\"\""}, {"btn_nav_title", title}};
  };
  const fnd::Value config{
      {"is_bottom_menu", "1"},
      {"HomePage", "0"},
      {"nativeMainMatchUrl", site.url("/home/*")},
      {"nativeMainApiUrl", site.url("/api/*.json")},
      {"isNativeMainNav", "1"},
      {"nativeMainNavRightFuntion", "1"},
      {"is_qcode", "1"},
      {"qrcode_sure_ios", "确定"},
      {"qrcode_text_title", "扫一扫"},
      {"Tabbar", fnd::Value{tab("Home", site.url("/home/home")), tab("Web", site.url("/web.html"))}}};
  // The camera is authorized from the start, so no permission prompt comes between the bar button
  // and the scan.
  const fnd::Value fakes{
      {"camera",
       {{"present", true}, {"authorization", "authorized"}, {"frames", {(dir_ / "code.png").string()}}}}};
  // The bar button is tapped only after the list has reloaded, and the alert's button only after
  // the alert is up.
  AppRun run = launch(site.url("/web.html"),
                      "wait-for collection reload\ntap nav-right\nwait-for alert\ntap 确定\nend\n", config,
                      {"--fakes", writeFakes(fakes)});
  if (HasFatalFailure()) return;
  // The scanner's title, in its own weight.
  long title = run.first("view scanner title font=system 18 weight=0.5");
  EXPECT_GE(title, 0) << run.out;
  EXPECT_GT(run.first("view scanner title text=\"扫一扫\""), title) << run.out;
  long gone = run.first("dismiss BarCodeViewController animated=1");
  long alert = run.first("alert \"\" \"hello scanner\" [确定]");
  EXPECT_GE(gone, 0) << run.out;
  EXPECT_GT(alert, gone) << "the alert comes once the scanner has gone\n" << run.out;
  EXPECT_GT(run.first("alert tap [确定]"), alert) << run.out;
  EXPECT_LT(firstWith(run, "event refused"), 0) << run.out;
  // This search accepts a dismissal with any ending, so equality shows that none came before the
  // animated one.
  EXPECT_EQ(firstWith(run, "dismiss BarCodeViewController"), gone) << "the scanner closes once\n" << run.out;
}

TEST_F(CameraScreensEngineTest, AFaceScreenAsksAUserNeverAskedAndOnlyARefusalShowsTheCameraAlert) {
  const std::string kDenied = "相机权限受限,请在设置中启用";
  writeText(dir_ / "face.png", fnd::readFile(sourceDir() / "examples/demo/site/pictures/1.png").value_or(""));
  PageServer site;
  // The page asks for the face screen as it loads, so the events need no tap to open it.
  site.page(
      "/face.html",
      "<script>QVBJSBridge({methodName: 'FaceRegister', account: 'alice', callbackMethod: 'cb'});</script>");
  site.start();
  // The accepting run ends once the session starts; the refusing run has to wait for the alert's
  // text before it can tap the alert away.
  struct Case {
    const char* prompt;
    std::string events;
  } cases[] = {
      {"accept", "wait-for camera access request\nwait-for camera session started\nend\n"},
      {"refuse", "wait-for camera access request\nwait-for " + kDenied + "\ntap 知道啦\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    // The second run must not find anything the first one stored, so both start as a fresh
    // install.
    std::filesystem::remove_all(dir_ / "data");
    const fnd::Value fakes{{"camera",
                            {{"present", true},
                             {"authorization", "not-determined"},
                             {"prompt", c.prompt},
                             {"frames", {(dir_ / "face.png").string()}}}}};
    AppRun run =
        launch(site.url("/face.html"), c.events, {{"isFaceLiveness", "1"}}, {"--fakes", writeFakes(fakes)});
    if (HasFatalFailure()) return;
    long asked = run.first("camera access request");
    long shown = firstWith(run, "present DetectionViewController");
    EXPECT_GE(shown, 0) << run.out;
    // The screen is presented first and the permission request follows from it, not the other way
    // round.
    EXPECT_GT(asked, shown) << run.out;
    // Wrapped in a string because comparing two character pointers would compare addresses, not
    // text.
    if (std::string(c.prompt) == "accept") {
      EXPECT_GT(run.first("camera session started"), asked) << run.out;
      EXPECT_LT(firstWith(run, "请检查相机设置"), 0) << run.out;
      EXPECT_LT(firstWith(run, kDenied), 0) << run.out;
    } else {
      // After a refusal the session must never start, and the denial must follow the request; the
      // other camera message stays absent in both runs.
      EXPECT_LT(run.first("camera session started"), 0) << run.out;
      EXPECT_GT(firstWith(run, kDenied), asked) << run.out;
      EXPECT_LT(firstWith(run, "请检查相机设置"), 0) << run.out;
    }
  }
}

}  // namespace
}  // namespace qvb::test
