// The face screens on the headless platform with a camera that shows a file
// and a library that answers as scripted; time on the test loop's clock.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "core/AppContext.h"
#include "device/CaptureDevice.h"
#include "device/Devices.h"
#include "foundation/Crypto.h"
#include "services/face/DetectionViewController.h"
#include "services/face/FaceLibraryProvider.h"
#include "services/face/FaceSigninViewController.h"
#include "services/face/LivenessViewController.h"
#include "services/face/LivingConfigModel.h"
#include "services/face/LivingConfigViewController.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/AlertController.h"
#include "ui/GraphicsContext.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace qvb;

namespace {

class FaceScreensTest : public ::testing::Test {
 protected:
  // The screen size of 375 x 667 points is the basis of the rectangles expected below.
  FaceScreensTest() : tc({}, test::TestContext::testSettings(), {}, 4, "375x667@2x") {
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  // A camera showing one 40 x 30 picture.
  void camera() {
    auto png = ui::Image::fromRGBA(40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 150))->pngData();
    // The stream is a temporary, closed at the end of this statement, so the picture is complete
    // on disk before the camera is given its path.
    std::ofstream(dir / "face.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    tc.ctx().devices().camera = std::make_shared<dev::FileCamera>(std::vector{dir / "face.png"});
  }
  // The codes are the library's answers in the order given, with separate lists for detection and
  // liveness. The library installed here is shared, so cases call this before presenting the
  // screen that is to use it.
  void script(std::vector<int> detection, std::vector<int> liveness = {}, int landmarks = 72) {
    FaceLibraryProvider::shared().install(std::make_shared<sdk::ScriptedFaceLibrary>(
        FaceLibraryProvider::shared().clock(), std::move(detection), std::move(liveness), landmarks));
  }
  // Frames, library answers and main-queue work, until `done` or 30
  // virtual seconds.
  bool pump(const std::function<bool()>& done, double seconds = 30) {
    // Each turn moves the virtual clock by 0.1 s and then gives work on the real clock up to 0.02
    // s to meet the condition. Timers and camera frames therefore both get their turn. A condition
    // that is never true runs the full virtual time, which some cases use to let a transition end
    // or to show that nothing more happens.
    for (double t = 0; t < seconds; t += 0.1) {
      tc.loop().advance(0.1);
      if (tc.loop().waitUntil(done, 0.02)) return true;
    }
    return done();
  }
  // Returns without running the loop, so a case can still set callbacks on the screen before any
  // frame is handled.
  template <class Screen>
  std::shared_ptr<Screen> present() {
    auto screen = std::make_shared<Screen>();
    root->presentViewController(screen, true);
    return screen;
  }
  // The cast gives null while nothing, or a screen of another kind, is presented. As only the
  // root's own presentation is looked at, an alert found here means that the screen before it has
  // gone.
  std::shared_ptr<ui::AlertController> alert() {
    return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
  }

  test::TestContext tc;
  test::TempDir dir;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
};

TEST_F(FaceScreensTest, TheFrameSitsOnTheScreenAndTheBrightnessComesBack) {
  camera();
  script({6});
  // A value other than full brightness, so that the return to it after closing can be told from
  // the 1.0 the screen sets.
  ui::Screen::main().setBrightness(0.3);
  auto screen = present<DetectionViewController>();
  // A margin of a tenth on each side: 375 gives 37.5 and a width of 300, 667 gives 66.7 and a
  // height of 533.6.
  EXPECT_EQ(screen->detectRect, ui::Rect(37.5, 66.7, 300, 533.6));
  EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 1.0);
  EXPECT_TRUE(screen->successImage->isHidden());
  ASSERT_TRUE(pump([&] { return screen->remindLabel->text() == "把脸移入框内"; }));
  EXPECT_TRUE(screen->displayImageView->image()) << "the camera's picture shows";
  screen->closeAction();
  pump([] { return false; }, 1);  // the dismissal's transition
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_DOUBLE_EQ(ui::Screen::main().brightness(), 0.3);
  EXPECT_FALSE(screen->videoCapture->isRunning());
}

TEST_F(FaceScreensTest, SuccessHandsOverTheResultOneSecondLaterAndCloses) {
  camera();
  // The final 0 is the success answer; 6 and 9 come before it as frames that do not finish the
  // detection.
  script({6, 9, 0});
  auto screen = present<DetectionViewController>();
  std::optional<double> calledAt;
  fnd::Value got;
  int calls = 0;
  // Taken before the loop runs, so the time measured covers the frames up to success as well as
  // the one second of delay.
  double shown = tc.loop().now();
  screen->completion = [&](const fnd::Value& result, const ui::ImagePtr& image) {
    ++calls;
    got = result;
    calledAt = tc.loop().now();
    EXPECT_TRUE(image);
  };
  ASSERT_TRUE(pump([&] { return calledAt.has_value(); }));
  EXPECT_GT(*calledAt - shown, 1.0);
  ASSERT_TRUE(got["bestImage"].is_array());
  // The last entry is the one decoded, which is also the one the login screen falls back on for
  // its search.
  EXPECT_TRUE(fnd::base64Decode(got["bestImage"].back().get<std::string>()));
  EXPECT_EQ(screen->remindLabel->text(), "非常好");
  EXPECT_FALSE(screen->successImage->isHidden());
  EXPECT_TRUE(screen->circleView->conditionStatusFit());
  // The screen is still closing when the completion is called, so the loop has to run on until the
  // root presents nothing.
  pump([&] { return !root->presentedViewController(); }, 3);
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_EQ(calls, 1) << "frames after success are ignored";
}

TEST_F(FaceScreensTest, DetectionCodesBecomePrompts) {
  camera();
  auto screen = present<DetectionViewController>();
  // The codes run on one screen without resetting it, so each must set the label, the badge and
  // the circle itself. Code 1 shows the badge in place of the label, and 12 fills the detail text
  // while the badge stays hidden. Code 29 makes the circle fit, and 7 straight after it has to
  // undo that.
  struct Case {
    int code;
    std::string label, detail;
    bool labelShown, badgeShown, fit;
  } cases[] = {
      {1, "", "建议略微抬头", false, true, false},
      {5, "光线再亮些", "", true, false, false},
      {12, "脸部有遮挡", "鼻子有遮挡", true, false, false},
      {18, "手机拿近一点", "", true, false, false},
      {22, "验证失败", "", true, false, false},
      {29, "验证失败", "", true, false, true},
      {7, "验证失败", "", true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(screen->applyDetectionCode(c.code));
    // The code is applied through the main queue, so the views change only when the loop runs. The
    // clock stands still, which keeps timed work out of the way.
    tc.loop().runUntilIdle();
    // The text is compared only where it can be seen, as a hidden label may keep that of an
    // earlier code.
    if (c.labelShown) {
      EXPECT_EQ(screen->remindLabel->text(), c.label) << c.code;
    }
    EXPECT_EQ(!screen->remindLabel->isHidden(), c.labelShown) << c.code;
    EXPECT_EQ(!screen->remindView->isHidden(), c.badgeShown) << c.code;
    if (!c.detail.empty()) {
      EXPECT_EQ(screen->remindDetailLabel->text(), c.detail) << c.code;
    }
    EXPECT_EQ(screen->circleView->conditionStatusFit(), c.fit) << c.code;
  }
  // These two answer false, unlike the codes in the table.
  EXPECT_FALSE(screen->applyDetectionCode(0));
  EXPECT_FALSE(screen->applyDetectionCode(28));
}

TEST_F(FaceScreensTest, TheCircleIsOrangeWhenFitElseWhiteUnderAnOrangeDashAndRedrawsOnlyOnAChange) {
  CircleView circle;
  circle.setFrame({0, 0, 375, 667});
  // The ring's centre is that of the rectangle, 100 + 51 and 200 + 51. Its radius of 50 is one
  // point less than half the width of 102.
  circle.circleRect = {100, 200, 102, 102};
  const std::string ring = "stroke arc(151,251 r=50 0..360) ";
  const std::string orange = "rgba(0.965,0.651,0.137,1) width=4 cap=butt";
  EXPECT_EQ(
      ui::GraphicsContext::drawView(circle).describe(),
      (std::vector<std::string>{ring + "rgba(1,1,1,1) width=4 cap=butt", ring + orange + " dash=12,10"}));
  // The circle starts out as not fit, so setting false again is no change and must not ask for a
  // redraw.
  circle.setConditionStatusFit(false);
  EXPECT_FALSE(circle.needsDisplay());
  circle.setConditionStatusFit(true);
  EXPECT_TRUE(circle.needsDisplay());
  EXPECT_EQ(ui::GraphicsContext::drawView(circle).describe(), std::vector<std::string>{ring + orange});
}

TEST_F(FaceScreensTest, TheWaveMovesBothLayersEachDisplayFrameWhileAnimating) {
  AIPWaterView wave({0, 0, 4, 60});
  wave.startAnimation();
  // The second start must not add another display link. In 0.5 s at 60 frames a second there are
  // 30 steps of 3, which makes 90; two links would make 180.
  wave.startAnimation();
  tc.loop().advance(0.5);
  EXPECT_DOUBLE_EQ(wave.offset, 30 * 3.0) << "one step a frame, one link";
  // offset 90 on a 4-point wave: both paths follow the formulas, closed at
  // the bottom corners.
  const auto& first = wave.shapeLayer->path.elements();
  // The path is one move, four wave points, two bottom corners and the closing element. Index 2 is
  // therefore the second wave point, at x = 1, and index 5 is the bottom right corner.
  ASSERT_EQ(first.size(), 1u + 4 + 2 + 1);
  const double pi = std::numbers::pi;
  EXPECT_NEAR(first[0].point.y, 10 * std::sin(pi * 90 / 4), 1e-9);
  EXPECT_NEAR(first[2].point.y, 20 + 10 * std::sin(2.5 * pi / 4 + pi * 90 / 4), 1e-9);
  // The second wave takes the same offset three times and adds a quarter of pi, so the two crests
  // do not move together.
  EXPECT_NEAR(wave.shapeLayer2->path.elements()[2].point.y,
              20 + 10 * std::sin(2.5 * pi / 4 + 3 * pi * 90 / 4 + pi / 4), 1e-9);
  EXPECT_EQ(first[5].point, (ui::Point{4, 60}));
  auto drawn = ui::GraphicsContext::drawView(wave).describe();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(drawn[0].ends_with("rgba(1,1,1,0.5)")) << drawn[0];
  EXPECT_TRUE(drawn[1].ends_with("rgba(1,1,1,0.6)")) << drawn[1];

  wave.stopAnimation();
  // Time goes on after the stop, and an unchanged offset shows that the display link has really
  // ended.
  tc.loop().advance(0.5);
  EXPECT_DOUBLE_EQ(wave.offset, 90);
  EXPECT_FALSE(wave.isAnimating());
}

TEST_F(FaceScreensTest, ATimeOutClosesTheScreenThenAlerts) {
  camera();
  auto screen = present<DetectionViewController>();  // the stand-in: no face
  bool completed = false;
  screen->completion = [&](const fnd::Value&, const ui::ImagePtr&) { completed = true; };
  ASSERT_TRUE(pump([&] { return alert() != nullptr; }, 15));
  // The default time-out is 10 s of virtual time, so an alert before that would mean another
  // cause.
  EXPECT_GE(tc.loop().now(), 10.0);
  EXPECT_EQ(alert()->title(), "remind");
  EXPECT_EQ(alert()->message(), "超时");
  EXPECT_EQ(alert()->actionTitles(), std::vector<std::string>{"知道啦"});
  // Two more seconds would bring out a completion that was merely late.
  pump([] { return false; }, 2);
  EXPECT_FALSE(completed);
}

TEST_F(FaceScreensTest, ACameraThatCannotOpenClosesTheScreenWithTheReason) {
  struct Case {
    dev::CameraAuthorization status;
    const char* message;
  } cases[] = {{dev::CameraAuthorization::Denied, "相机权限受限,请在设置中启用"},
               {dev::CameraAuthorization::Authorized, "出现未知错误，请检查相机设置"}};
  for (const auto& c : cases) {
    auto cam = std::make_shared<dev::FakeCamera>();
    cam->setAuthorizationStatus(c.status);
    // The first case has a camera but no permission, the second permission but no camera. Each has
    // to give its own message.
    cam->setHasCamera(c.status != dev::CameraAuthorization::Authorized);
    tc.ctx().devices().camera = cam;
    present<DetectionViewController>();
    ASSERT_TRUE(pump([&] { return alert() != nullptr; }, 3));
    EXPECT_EQ(alert()->message(), c.message);
    EXPECT_EQ(alert()->title(), "");
    alert()->tapAction("知道啦");
    // The alert must be gone before the next round, or that round would find this one and pass its
    // wait at once.
    pump([&] { return !root->presentedViewController(); }, 2);
  }
}

TEST_F(FaceScreensTest, AUserNeverAskedIsAskedAndOnlyARefusalShowsTheCameraAlert) {
  for (auto answer : {dev::CameraAuthorization::Authorized, dev::CameraAuthorization::Denied}) {
    auto cam = std::make_shared<dev::FakeCamera>();
    cam->setHasCamera(true);
    // This is what the user will answer when asked. The status itself is not set here, so the
    // screen has to ask first.
    cam->setAccessAnswer(answer);
    tc.ctx().devices().camera = cam;
    auto screen = present<DetectionViewController>();
    if (answer == dev::CameraAuthorization::Authorized) {
      EXPECT_TRUE(pump([&] { return screen->videoCapture->isRunning(); }, 3));
      EXPECT_FALSE(alert());
      // The accepted case leaves no alert to dismiss, so the screen is closed here and both
      // branches reach the wait below with something to take down.
      screen->closeAction();
    } else {
      ASSERT_TRUE(pump([&] { return alert() != nullptr; }, 3));
      EXPECT_EQ(alert()->message(), "相机权限受限,请在设置中启用");
      alert()->tapAction("知道啦");
    }
    // The answer is kept as the camera's status, so the question does not come up again.
    EXPECT_EQ(cam->authorizationStatus(), answer);
    pump([&] { return !root->presentedViewController(); }, 2);
  }
}

TEST_F(FaceScreensTest, FramesWithPaddedRowsBecomeImages) {
  // Two pixels take 8 bytes and a row takes 12, which leaves 4 bytes of padding after each row and
  // 24 bytes in all. A reader that assumed packed rows would find the second row 4 bytes too
  // early.
  dev::VideoFrame frame{2, 2, 12, std::vector<std::uint8_t>(24, 0)};
  // Blue, green, red, alpha: one red pixel at (1, 1), after 4 bytes of padding.
  frame.bytes[12 + 4 + 2] = 255;
  // Row length and pixel size are both multiples of 4, so this step meets each pixel's alpha in
  // both rows. It also writes into the padding, which the picture must not show.
  for (std::size_t i = 3; i < 24; i += 4) frame.bytes[i] = 255;
  auto image = VideoCaptureDevice::imageFromSamplePlanerPixelBuffer(frame);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (ui::Size{2, 2}));
  EXPECT_EQ(image->pixelAt(1, 1), ui::Color::rgb255(255, 0, 0));
}

TEST_F(FaceScreensTest, TheLoginCropStartsFromLandmark57WithAtLeast58Points) {
  auto frame = ui::Image::fromRGBA(100, 300, std::vector<std::uint8_t>(100 * 300 * 4, 80));
  fnd::Value result = {{"bestImage", {"b25l", "bGFzdA=="}}};
  // Only the point with index 57 gets the given height. With 57 points the last index is 56, so
  // that point does not exist yet.
  auto marks = [](int count, double y57) {
    fnd::Value points = fnd::Value::array();
    for (int i = 0; i < count; ++i) points.push_back({{"x", 50}, {"y", i == 57 ? y57 : 10}});
    return points;
  };
  result["landMarks"] = marks(57, 0);
  // Without landmark 57 there is nothing to crop by, and the last of the best images is returned
  // unchanged.
  EXPECT_EQ(FaceSigninViewController::searchImage(result, frame), "bGFzdA==");
  // The top edge lies 50 above the landmark: a height of 200 starts at 150, while 20 would start
  // at -30 and is raised to 0.
  for (double y57 : {20.0, 200.0}) {  // a top edge of -30 starts at 0
    result["landMarks"] = marks(58, y57);
    auto text = FaceSigninViewController::searchImage(result, frame);
    auto bytes = fnd::base64Decode(text);
    ASSERT_TRUE(bytes);
    auto image = ui::Image::fromData(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (ui::Size{200, 200}));
    // The text has to be one unbroken line, without the line feeds some base64 encoders insert.
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

TEST_F(FaceScreensTest, LivenessReportsSuccessAndTimeOut) {
  camera();
  // The script fills the liveness list and leaves the detection list empty, as this screen draws
  // its answers from the former.
  script({}, {20, 27, 0});
  auto screen = std::make_shared<LivenessViewController>();
  screen->livenesswithList({}, false, 0);
  std::vector<std::string> results;
  screen->mysecondblock = [&](const std::string& code, const std::string& message) {
    results.push_back(code + "," + message);
  };
  root->presentViewController(screen, true);
  ASSERT_TRUE(pump([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<std::string>{"0,检测成功"});
  // The first screen has to be gone before the root can present the second.
  pump([&] { return !root->presentedViewController(); }, 3);

  script({}, {});  // no face until the time-out
  auto second = std::make_shared<LivenessViewController>();
  // Both screens report into the same list, so the time-out is its second entry.
  second->mysecondblock = screen->mysecondblock;
  root->presentViewController(second, true);
  ASSERT_TRUE(pump([&] { return results.size() == 2; }, 15));
  EXPECT_EQ(results[1], "-1,检测超时");
  // Unlike the detection screen, this one leaves the message to its callback, and the report comes
  // only after it has closed.
  EXPECT_FALSE(root->presentedViewController()) << "closed first, no alert";
}

TEST_F(FaceScreensTest, LivenessCodesSetPromptsAndCircle) {
  camera();
  auto screen = present<LivenessViewController>();
  screen->applyLivenessCode(26);
  tc.loop().runUntilIdle();
  EXPECT_EQ(screen->remindLabel->text(), "摇摇头");
  EXPECT_TRUE(screen->circleView->conditionStatusFit());
  // Neither code may touch the prompt or the circle, so the state set by 26 has to outlast both.
  screen->applyLivenessCode(7);
  screen->applyLivenessCode(99);
  tc.loop().runUntilIdle();
  EXPECT_EQ(screen->remindLabel->text(), "摇摇头") << "7 changes nothing";
  EXPECT_TRUE(screen->circleView->conditionStatusFit());
  screen->applyLivenessCode(27);
  tc.loop().runUntilIdle();
  EXPECT_FALSE(screen->successImage->isHidden());
  screen->applyLivenessCode(30);
  tc.loop().runUntilIdle();
  EXPECT_EQ(screen->remindLabel->text(), "验证失败");
}

TEST_F(FaceScreensTest, TheSettingsScreenTogglesActionsAndTakesTheCount) {
  auto& model = LivingConfigModel::sharedInstance();
  // The model is shared by the whole process, so a leftover action is planted to show that loading
  // the screen clears it.
  model.liveActionArray = {4};
  auto screen = std::make_shared<LivingConfigViewController>();
  screen->loadViewIfNeeded();
  EXPECT_TRUE(model.liveActionArray.empty()) << "reset on load";
  // Two taps switch the action on and off again, so nothing may stay in the list, not even a
  // duplicate.
  screen->actionButtons[0]->sendActions(ui::ControlEvent::TouchUpInside);
  screen->actionButtons[0]->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(model.liveActionArray.empty());
  screen->actionButtons[0]->sendActions(ui::ControlEvent::TouchUpInside);
  screen->actionButtons[6]->sendActions(ui::ControlEvent::TouchUpInside);
  // The list holds the positions of the buttons that are switched on.
  EXPECT_EQ(model.liveActionArray, (std::vector<int>{0, 6}));
  screen->orderButton->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(model.isByOrder);
  struct Case {
    std::string typed, shown;
    int stored;
  } cases[] = {{"9", "3", 3}, {"6", "6", 6}, {"", "", 6}};
  // A 9 is out of range and becomes 3, while 6 is accepted. The empty entry leaves the stored
  // number alone, so the 6 expected last is the one from the case before it. Showing "6" after "3"
  // also means that new typing replaces the old text.
  for (const auto& c : cases) {
    ASSERT_TRUE(screen->numTextField->becomeFirstResponder());
    screen->numTextField->typeText(c.typed);
    // A touch outside the field ends the editing, and that is when the number is checked and
    // stored.
    screen->touchesEnded();
    EXPECT_FALSE(screen->numTextField->isEditing());
    EXPECT_EQ(screen->numTextField->text(), c.shown);
    EXPECT_EQ(model.numOfLiveness, c.stored);
  }
}

TEST_F(FaceScreensTest, TheLoginScreenAcceptsOnlyAMatchAboveEighty) {
  camera();
  script({6});
  auto screen = present<FaceSigninViewController>();
  EXPECT_DOUBLE_EQ(sdk::FaceQualitySettings().conditionTimeout, 10);
  std::vector<std::string> found;
  screen->signinCompletion = [&](const FaceSigninResult& result, const std::string& text) {
    found.push_back(result.tip + "|" + result.name + "|" + text);
  };
  // The messages appear in a passing overlay, so they are read from the trace output.
  test::LogCapture traces(test::LogCapture::Trace);
  // The cases are a failed request, an error from the service whose own message is shown, an empty
  // user list, and a score of exactly 80, which is refused because the limit itself does not count
  // as a match.
  struct Case {
    std::optional<fnd::HttpError> error;
    std::string reply, hud;
  } cases[] = {
      {fnd::urlError(fnd::UrlError::TimedOut), "", "网络请求错误"},
      {std::nullopt, R"({"error_code":222207,"error_msg":"match user is not found"})",
       "match user is not found"},
      {std::nullopt, R"({"error_code":0,"result":{"user_list":[]}})", "网络请求错误"},
      {std::nullopt, R"({"error_code":0,"result":{"user_list":[{"score":80}]}})", "识别失败，请重试(80.0)"},
  };
  for (const auto& c : cases) {
    // Set by hand to stand for a search under way, since the answer is fed in directly without a
    // request.
    screen->isFinishing = true;
    screen->searchAnswered(c.error, c.reply, nullptr);
    EXPECT_TRUE(traces.contains("hud \"" + c.hud + "\"")) << c.hud;
    // 1.9 s and then 0.2 s more put the checks on either side of the 2.0 s pause.
    tc.loop().advance(1.9);
    EXPECT_TRUE(screen->isFinishing);
    tc.loop().advance(0.2);
    EXPECT_FALSE(screen->isFinishing) << "the search resumes 2.0 s later";
  }
  EXPECT_TRUE(found.empty());
  // A score of 80.01 is just above the limit and is accepted.
  screen->searchAnswered(std::nullopt,
                         R"({"error_code":0,"result":{"user_list":[{"score":80.01,"user_info":"alice"}]}})",
                         nullptr);
  // The completion comes one second after the match: nothing at 0.9 s, exactly one result at 1.1
  // s.
  tc.loop().advance(0.9);
  EXPECT_TRUE(found.empty());
  tc.loop().advance(0.2);
  EXPECT_EQ(found, std::vector<std::string>{"识别成功|alice\n\n相似度分值:80.01|Login2Success"});
}

}  // namespace
