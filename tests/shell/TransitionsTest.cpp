// Leaving and returning: the brightness a page asked for, its ramp back on
// the virtual clock, the badge and the chat connection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/AudioSessionActivation.h"
#include "shell/AppDelegateLaunchFixture.h"
#include "ui/Application.h"
#include "ui/Screen.h"

namespace qvb::test {
namespace {

// Launches the app with the device at 0.3, the value the tests expect back whenever a page's own
// brightness gives way. The delegate must be set before launch so that it receives the launch
// itself. The helpers leave and comeBack each send their two transitions in the platform's order.
struct Running {
  Running() : f(LaunchBundle(fnd::Value::object())) {
    f.ctx().ui().screen().setBrightness(0.3);
    app().setDelegate(f.app().shared_from_this());
    EXPECT_TRUE(app().launch(fnd::Value::object()));
  }
  static ui::Application& app() { return ui::Application::shared(); }
  double brightness() { return f.ctx().ui().screen().brightness(); }
  void leave() {
    app().resignActive();
    app().enterBackground();
  }
  void comeBack() {
    app().enterForeground();
    app().becomeActive();
  }
  // The page asked for 0.8, not the system's brightness.
  void pageAsks(double value) {
    f.ctx().ui().screen().setBrightness(value);
    f.app().preserveAppB = true;
    f.app().appBrightness = value;
  }
  LaunchFixture f;
};

// The first step falls within comeBack itself, so the first reading is already 0.3 + 0.5 / 100 =
// 0.305. Each further 0.01 seconds adds 0.005, and the 99 advances bring the hundredth reading to
// 0.8 while the ramp still counts as running.
TEST(Transitions, ThePagesBrightnessGivesWayWhileAwayAndRampsBackInAHundredSteps) {
  Running r;
  r.pageAsks(0.8);
  r.leave();
  EXPECT_DOUBLE_EQ(r.brightness(), 0.3);
  r.comeBack();
  std::vector<double> seen{r.brightness()};
  for (int i = 0; i < 99; ++i) {
    r.f.loop().advance(0.01);
    seen.push_back(r.brightness());
  }
  ASSERT_EQ(seen.size(), 100u);
  for (int k = 0; k < 100; ++k) EXPECT_NEAR(seen[k], 0.3 + 0.5 * (k + 1) / 100, 1e-9) << "step " << k;
  EXPECT_TRUE(r.f.app().isRamping());
  // A 101st step sets the page's value once more and ends the ramp.
  r.f.loop().advance(0.01);
  EXPECT_DOUBLE_EQ(r.brightness(), 0.8);
  EXPECT_FALSE(r.f.app().isRamping());
  EXPECT_EQ(r.f.app().rampStep, 101);
}

TEST(Transitions, TheRampStartsFromWhatTheUserSetWhileAway) {
  Running r;
  r.pageAsks(0.8);
  r.leave();
  r.f.ctx().ui().screen().setBrightness(0.5);
  r.comeBack();
  // The start value is read on return, not remembered from before: (0.8 - 0.5) / 100 = 0.003 per
  // step, so the first step gives 0.503.
  EXPECT_NEAR(r.brightness(), 0.503, 1e-9);
  r.f.loop().advance(2);
  EXPECT_DOUBLE_EQ(r.brightness(), 0.8);
}

TEST(Transitions, LeavingMidRampStopsItAndRestoresTheDevicesBrightness) {
  Running r;
  r.pageAsks(0.8);
  r.leave();
  r.comeBack();
  r.f.loop().advance(0.5);
  // About 51 steps have run by now, the first one at once, which gives roughly 0.3 + 0.5 * 0.51 =
  // 0.555.
  EXPECT_GT(r.brightness(), 0.5);
  r.app().resignActive();
  EXPECT_FALSE(r.f.app().isRamping());
  EXPECT_DOUBLE_EQ(r.brightness(), 0.3);
  // Two more seconds would carry a ramp that was still scheduled up to 0.8, so an unchanged 0.3
  // shows that no step is left on the loop.
  r.f.loop().advance(2);
  EXPECT_DOUBLE_EQ(r.brightness(), 0.3);
}

// Nothing sets preserveAppB here, so the 0.6 on the screen counts as the device's own value and
// must not fall back to the 0.3 from launch.
TEST(Transitions, WithoutAPagesBrightnessTheTransitionsLeaveItAlone) {
  Running r;
  r.f.ctx().ui().screen().setBrightness(0.6);
  r.leave();
  EXPECT_DOUBLE_EQ(r.brightness(), 0.6);
  r.comeBack();
  r.f.loop().advance(2);
  EXPECT_DOUBLE_EQ(r.brightness(), 0.6);
  EXPECT_FALSE(r.f.app().isRamping());
}

TEST(Transitions, EachStepClearsTheBadgeAndTheChatConnectionFollowsTheApp) {
  Running r;
  r.app().setApplicationIconBadgeNumber(5);
  r.f.log().clear();
  r.leave();
  EXPECT_EQ(r.app().applicationIconBadgeNumber(), 0);
  r.comeBack();
  std::vector<std::string> lines;
  // Keeps only the chat lines and the badge resets, in order. The four transitions give four
  // resets, with the disconnect after the second and the connect after the third.
  for (const auto& line : r.f.log().lines())
    if (line.rfind("chat ", 0) == 0 || line == "push resetBadge") lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"push resetBadge", "push resetBadge", "chat disconnect",
                                             "push resetBadge", "chat connect", "push resetBadge"}));
}

TEST(Transitions, WithoutBackgroundAudioLeavingActivatesPlaybackAndComingBackDeactivatesIt) {
  using Category = dev::AudioSessionActivation::Category;
  // With the flag off, leaving switches the session to Playback and activates it; with it on,
  // leaving does not touch the session, so the category stays SoloAmbient.
  for (bool backgroundAudio : {false, true}) {
    SCOPED_TRACE(backgroundAudio ? "AudioPlayBG on" : "AudioPlayBG off");
    Running r;
    auto& audio = r.f.ctx().shared<dev::AudioSessionActivation>();
    r.f.app().AudioPlayBG = backgroundAudio;
    r.leave();
    EXPECT_EQ(audio.active(), !backgroundAudio);
    EXPECT_EQ(audio.category(), backgroundAudio ? Category::SoloAmbient : Category::Playback);
    r.comeBack();
    EXPECT_FALSE(audio.active());
    // Coming back deactivates even a session something else activated.
    audio.setActive(true);
    r.f.app().AudioPlayBG = true;
    r.leave();
    EXPECT_TRUE(audio.active());
    r.comeBack();
    EXPECT_FALSE(audio.active());
  }
}

}  // namespace
}  // namespace qvb::test
