// Push and motion commands through the dispatcher: the push client's
// recording fake, the platform's motion and step fakes on the virtual clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "bridge/BridgeFixture.h"
#include "bridge/Replies.h"
#include "device/MotionManager.h"
#include "device/Pedometer.h"
#include "support/sdk/FakeClients.h"
#include "ui/Application.h"

namespace qvb::test {
namespace {

// Opens the tag and step gates and puts recording clients behind the bridge. A test posts a
// command, checks the call log, fires the push client's waiting answer, lets the loop settle and
// reads the replies under "cb". Step commands use the same path, but take their data from the
// pedometer set in the context's devices.
struct PushFixture {
  PushFixture() : f(fnd::Value{{"JSControlPushTag", "1"}, {"isStepCount", "1"}}) {
    auto& loop = f.tc.loop();
    f.tc.ctx().clients() = sdk::fakeClients(calls, [&loop](std::function<void()> a) { loop.post(a); });
  }
  sdk::FakePushClient& push() { return sdk::fakeOf<sdk::FakePushClient>(f.tc.ctx().clients().push); }
  // Adds the callback name to its own copy of the body, so the table rows can leave it out.
  void post(fnd::Value body, const char* callback = "cb") {
    body["callbackMethod"] = callback;
    f.post("local_tarvex_obj", std::move(body));
  }
  // Fires what waits, from another thread as the client does, and lets the
  // reply come back.
  void settle() { f.tc.loop().runUntilIdle(); }
  // Tests read this after each post and see that post's replies only: "0" and then "1" in the
  // notification test, not both.
  std::vector<std::string> replies() { return repliesTo(f.newScripts(), "cb"); }

  std::shared_ptr<sdk::CallLog> calls = std::make_shared<sdk::CallLog>();
  BridgeFixture f;
};

TEST(PushMotionCommandsTest, TagsAliasAndIdentifierReachTheClientAndTheirCodesThePage) {
  // A row without fire expects no call to the client and nothing to answer. A row with fire but no
  // reply expects the answer to be dropped.
  struct Row {
    const char* name;
    fnd::Value body;
    // The client's call, "" for none.
    const char* call;
    std::function<bool(sdk::FakePushClient&)> fire;
    std::optional<std::string> reply;
  };
  // Builds the fire function for a tag row. The code is captured by value because the function
  // runs long after this call has returned.
  auto tags = [](long code) { return [code](sdk::FakePushClient& p) { return p.fireTags(code); }; };
  // The same missing tag means different things: registerPushTag makes no call, while
  // deletePushTags sets an empty list. deletePushTags with "a" likewise calls setTags with a, not
  // a removal. The number 5 is read as the text "5". Result codes such as 7 and 3 go to the page
  // unchanged, as text. An empty identifier gives no reply at all.
  const Row rows[] = {
      {"two tags",
       {{"methodName", "registerPushTag"}, {"tag", "a,b"}},
       "push addTags tags=a,b seq=0",
       tags(0),
       "0"},
      {"one tag",
       {{"methodName", "registerPushTag"}, {"tag", "a"}},
       "push addTags tags=a seq=0",
       tags(7),
       "7"},
      {"number tag",
       {{"methodName", "registerPushTag"}, {"tag", 5}},
       "push addTags tags=5 seq=0",
       tags(0),
       "0"},
      {"no tag: no call", {{"methodName", "registerPushTag"}}, "", nullptr, std::nullopt},
      {"set tags",
       {{"methodName", "deletePushTags"}, {"tag", "a"}},
       "push setTags tags=a seq=0",
       tags(0),
       "0"},
      {"set no tags", {{"methodName", "deletePushTags"}}, "push setTags tags=\"\" seq=0", tags(0), "0"},
      {"alias",
       {{"methodName", "SetJPushAlias"}, {"alias", "vip"}},
       "push setAlias alias=vip seq=123",
       [](sdk::FakePushClient& p) { return p.fireAlias(3); },
       "3"},
      {"empty alias", {{"methodName", "SetJPushAlias"}, {"alias", ""}}, "", nullptr, std::nullopt},
      {"no alias", {{"methodName", "SetJPushAlias"}}, "", nullptr, std::nullopt},
      {"identifier",
       {{"methodName", "GetRegistrationID"}},
       "push registrationID",
       [](sdk::FakePushClient& p) { return p.fireRegistrationID(0, "1a0018970a"); },
       "1a0018970a"},
      {"empty identifier",
       {{"methodName", "GetRegistrationID"}},
       "push registrationID",
       [](sdk::FakePushClient& p) { return p.fireRegistrationID(0, ""); },
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PushFixture p;
    p.post(row.body);
    // The whole log is compared, so an extra call fails the row as well as a wrong one.
    EXPECT_EQ(p.calls->text(), row.call);
    if (row.fire) {
      // The answer is fired from a second thread, which is joined before the loop runs, so
      // whatever it queued is there for settle. fire must also return true, so a row whose request
      // is not waiting fails here.
      std::thread([&] { EXPECT_TRUE(row.fire(p.push())); }).join();
      p.settle();
    }
    auto got = p.replies();
    // Compared with a list of one, so a doubled reply fails too.
    if (row.reply)
      EXPECT_EQ(got, std::vector<std::string>{*row.reply});
    else
      EXPECT_TRUE(got.empty());
  }
}

TEST(PushMotionCommandsTest, PushMsgTellsWhetherAnyNotificationTypeIsAllowed) {
  PushFixture p;
  p.post({{"methodName", "pushMsg"}});
  EXPECT_EQ(p.replies(), std::vector<std::string>{"0"});
  // One allowed type, the badge, is enough to turn the answer from "0" to "1".
  ui::Application::shared().setCurrentUserNotificationTypes(sdk::PushClient::kBadge);
  p.post({{"methodName", "pushMsg"}});
  EXPECT_EQ(p.replies(), std::vector<std::string>{"1"});
}

TEST(PushMotionCommandsTest, GatesShowTheirAlerts) {
  // Uses the plain bridge fixture because PushFixture would open both gates. The alert must come
  // up although the command has its parameters.
  for (const auto& [command, message] : {std::pair{"registerPushTag", "没有开启注册设备标签功能"},
                                         std::pair{"GetStepCount", "没有开启计步器功能"}}) {
    BridgeFixture f;
    f.post("local_tarvex_obj", {{"methodName", command}, {"tag", "a"}, {"callbackMethod", "cb"}});
    auto alert = f.presentedAlert();
    ASSERT_TRUE(alert) << command;
    EXPECT_EQ(alert->message(), message);
  }
}

// --- steps ---

class ScopedTimeZone {
 public:
  // Changes the zone of the whole process, so keep the object in the narrowest scope that needs
  // it. tzset makes the C library take up the new value.
  explicit ScopedTimeZone(const char* tz) {
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    // A variable that was unset before is removed again; setting it to an empty text would not be
    // the same state.
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

dev::TimePoint at(std::time_t seconds) { return std::chrono::system_clock::from_time_t(seconds); }

TEST(PushMotionCommandsTest, TheDayStartsAtLocalMidnightAcrossDaylightSavingChanges) {
  // The rule is spelled out in POSIX form: one hour ahead of UTC, two from the last Sunday in
  // March to the last Sunday in October. No zone database is needed.
  ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Row {
    const char* name;
    std::time_t now;
    std::time_t midnight;
  };
  // Noon is not always 12 hours after midnight. The first pair lies 39600 s apart, 11 hours, and
  // the second 46800 s, 13 hours. Subtracting the clock time from now would miss midnight by an
  // hour on both days.
  const Row rows[] = {
      // 2026-03-29 12:00 CEST; midnight was still CET.
      {"spring forward", 1774778400, 1774738800},
      // 2026-10-25 12:00 CET; midnight was still CEST.
      {"fall back", 1792926000, 1792879200},
      // 2026-07-01 00:00:30 CEST.
      {"just after midnight", 1782856830, 1782856800},
  };
  for (const auto& row : rows) EXPECT_EQ(dev::startOfLocalDay(at(row.now)), at(row.midnight)) << row.name;
}

TEST(PushMotionCommandsTest, StepsAreCountedFromLocalMidnightAndNoDataReadsNull) {
  // Without step data the page still gets an answer, the text "(null)".
  PushFixture p;
  p.post({{"methodName", "GetStepCount"}});
  ASSERT_TRUE(p.f.tc.loop().waitUntil([&] { return !p.f.newScripts().empty(); }));
  EXPECT_EQ(p.replies(), std::vector<std::string>{"(null)"});

  auto now = std::chrono::system_clock::now();
  auto midnight = dev::startOfLocalDay(now);
  auto pedometer = std::make_shared<dev::FakePedometer>();
  // The 500 steps one second before midnight must be left out and the 30 exactly at midnight
  // counted: 30 + 12 = 42.
  pedometer->setSteps(
      {{midnight - std::chrono::seconds(1), 500}, {midnight, 30}, {now - std::chrono::seconds(1), 12}});
  // The wrapper keeps the pedometer it made first.
  PushFixture q;
  // Set before the first step command, since that is when the wrapper takes its pedometer.
  q.f.tc.ctx().devices().pedometer = pedometer;
  q.post({{"methodName", "GetStepCount"}});
  ASSERT_TRUE(q.f.tc.loop().waitUntil([&] { return !q.f.newScripts().empty(); }));
  EXPECT_EQ(q.replies(), std::vector<std::string>{"42"});
  EXPECT_EQ(q.f.wrapper->bridgeState().pe, pedometer);
  // Replacing the device now must change nothing: the wrapper still answers 42 from the one it
  // holds.
  q.f.tc.ctx().devices().pedometer = std::make_shared<dev::NoPedometer>();
  q.post({{"methodName", "GetStepCount"}});
  ASSERT_TRUE(q.f.tc.loop().waitUntil([&] { return !q.f.newScripts().empty(); }));
  EXPECT_EQ(q.replies(), std::vector<std::string>{"42"});
}

// --- motion ---

struct MotionFixture {
  // The gyro gets two different samples so that their order can be checked. The motion fake must
  // be in place before the first start command.
  MotionFixture() {
    motion->setSamples(dev::MotionSensor::Gyro, {{0.1, -0.25, 1}, {0, 0, 0.5}});
    motion->setSamples(dev::MotionSensor::Accelerometer, {{0, 0, -1}});
    f.tc.ctx().devices().motionManager = motion;
  }
  // Keeps only the scripts that begin with the name and an opening bracket, so "acc" does not pick
  // up calls to "acc2". The inner call is qualified because this method hides the free function of
  // the same name.
  std::vector<std::string> repliesTo(const char* name) {
    auto scripts = f.page->evaluatedScripts();
    std::vector<std::string> mine;
    for (auto& s : scripts)
      if (s.rfind(std::string(name) + "(", 0) == 0) mine.push_back(s);
    return test::repliesTo(mine, name);
  }
  BridgeFixture f;
  std::shared_ptr<dev::FakeMotionManager> motion = std::make_shared<dev::FakeMotionManager>();
};

TEST(PushMotionCommandsTest, SamplesComeTenTimesASecondUntilStopped) {
  MotionFixture m;
  m.f.post("local_tarvex_obj", {{"methodName", "StartGyro"}, {"callbackMethod", "gyro"}});
  m.f.post("local_tarvex_obj", {{"methodName", "StartAccelerate"}, {"callbackMethod", "acc"}});
  // Half a step beyond one second: the tenth sample at 1.0 s is certainly in, the eleventh at 1.1
  // s is not.
  m.f.tc.loop().advance(1.05);
  auto gyro = m.repliesTo("gyro");
  ASSERT_EQ(gyro.size(), 10u);
  // The coordinates are texts with six decimals, not JSON numbers.
  EXPECT_EQ(gyro[0], R"({"x":"0.100000","y":"-0.250000","z":"1.000000"})");
  EXPECT_EQ(gyro[1], R"({"x":"0.000000","y":"0.000000","z":"0.500000"})");
  EXPECT_EQ(m.repliesTo("acc").size(), 10u);

  // Stopping one leaves the other running.
  m.f.post("local_tarvex_obj", {{"methodName", "StopGyro"}});
  // Another 0.5 s adds five samples for the accelerometer, 15 in all, and none for the stopped
  // gyro.
  m.f.tc.loop().advance(0.5);
  EXPECT_EQ(m.repliesTo("gyro").size(), 10u);
  EXPECT_EQ(m.repliesTo("acc").size(), 15u);

  // Starting again follows the latest callback.
  m.f.post("local_tarvex_obj", {{"methodName", "StartAccelerate"}, {"callbackMethod", "acc2"}});
  // Counted from the restart, samples fall at 0.1, 0.2 and 0.3 s, which makes three. The old
  // callback stays at 15.
  m.f.tc.loop().advance(0.35);
  EXPECT_EQ(m.repliesTo("acc").size(), 15u);
  EXPECT_EQ(m.repliesTo("acc2"),
            std::vector<std::string>(3, R"({"x":"0.000000","y":"0.000000","z":"-1.000000"})"));
  m.f.post("local_tarvex_obj", {{"methodName", "StopAccelerate"}});
  m.f.tc.loop().advance(1);
  EXPECT_EQ(m.repliesTo("acc2").size(), 3u);
  EXPECT_FALSE(m.motion->isActive(dev::MotionSensor::Accelerometer));
}

TEST(PushMotionCommandsTest, NoSampleReachesAGoneWrapper) {
  MotionFixture m;
  m.f.post("local_tarvex_obj", {{"methodName", "StartGyro"}, {"callbackMethod", "gyro"}});
  // Lets the stream deliver first, so the silence later comes from the wrapper's end and not from
  // a stream that had not begun.
  m.f.tc.loop().advance(0.25);
  // An own reference to the page, so its scripts can still be read once the wrapper is gone.
  auto page = m.f.page;
  std::size_t before = page->evaluatedScripts().size();
  // The wrapper leaves the view tree before the fixture's own pointer is dropped, so neither keeps
  // it alive.
  m.f.wrapper->removeFromSuperview();
  m.f.wrapper.reset();
  // A stream still running would deliver ten more samples in this second.
  m.f.tc.loop().advance(1);
  EXPECT_EQ(page->evaluatedScripts().size(), before);
}

TEST(PushMotionCommandsTest, MissingSensorsLogAndAnErrorStopsTheStream) {
  BridgeFixture f;
  // With no sensors, each start command gives a log line and no reply.
  f.tc.ctx().devices().motionManager = std::make_shared<dev::NoMotion>();
  f.post("local_tarvex_obj", {{"methodName", "StartGyro"}, {"callbackMethod", "cb"}});
  f.post("local_tarvex_obj", {{"methodName", "StartAccelerate"}, {"callbackMethod", "cb"}});
  f.tc.loop().advance(1);
  EXPECT_TRUE(f.newScripts().empty());
  EXPECT_TRUE(f.log.contains("设备没有陀螺仪"));
  EXPECT_TRUE(f.log.contains("设备没有加速器"));

  MotionFixture m;
  m.f.post("local_tarvex_obj", {{"methodName", "StartGyro"}, {"callbackMethod", "gyro"}});
  m.f.tc.loop().advance(0.25);
  // Two samples came before this, at 0.1 and 0.2 s. The error must end the stream, so the count
  // stays at two for the next second and the sensor is switched off.
  m.motion->setFailure(dev::MotionSensor::Gyro, "sensor lost");
  m.f.tc.loop().advance(1);
  EXPECT_EQ(m.repliesTo("gyro").size(), 2u);
  EXPECT_TRUE(m.f.log.contains("gryerror:sensor lost"));
  EXPECT_FALSE(m.motion->isActive(dev::MotionSensor::Gyro));
}

}  // namespace
}  // namespace qvb::test
