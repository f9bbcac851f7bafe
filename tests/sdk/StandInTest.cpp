#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "sdk/Clients.h"
#include "support/LogCapture.h"

using namespace qvb;
using namespace qvb::sdk;

namespace {

// Captures the log and the trace for one test.
class SdkStandIns : public ::testing::Test {
 protected:
  // Two captures, because the same call is written to both outputs and the tests compare them line
  // by line.
  test::LogCapture log{test::LogCapture::Log};
  test::LogCapture trace{test::LogCapture::Trace};
};

}  // namespace

TEST_F(SdkStandIns, LaunchRegistrationsTraceOneStableLineEach) {
  fnd::VirtualRunLoop loop;
  // The function posts to the loop by reference, so the loop is declared first and outlives the
  // clients. This test does not run the loop: the lines are written inside the calls themselves.
  Clients clients = Clients::standIns([&](std::function<void()> task) { loop.post(std::move(task)); });

  clients.chat->setup("mq-key", nullptr);
  clients.push->resetBadge();
  clients.slotAds->registerAppId("5001", nullptr);
  clients.placementAds->registerAppId("1101", nullptr);
  // The combined flags are traced as names joined by commas, which keeps the line readable and
  // stable.
  clients.push->registerForNotifications(PushClient::kAlert | PushClient::kBadge | PushClient::kSound, {});
  // The empty channel appears as "" instead of vanishing. The options become JSON, which contains
  // quotes and a space, so the whole value is quoted and its inner quotes are escaped.
  clients.push->setup("jp-key", "", false, fnd::Value::object({{"url", "a b"}}));
  clients.textToSpeech->create(1300, "AKIDsecretid", "s3cr3tKey");
  clients.weibo->enableDebugMode(true);
  clients.weibo->registerApp("wb123");
  clients.weChat->registerApp("wx123", "https://example.com/app/");
  clients.usageStats->start("um-key", "");
  clients.visitStats->start("bd-key");

  const auto traced = trace.lines();
  EXPECT_EQ(traced,
            (std::vector<std::string>{
                "sdk chat setup appKey=mq-key",
                "sdk push resetBadge",
                "sdk ads.slot register appId=5001",
                "sdk ads.placement register appId=1101",
                "sdk push register types=alert,badge,sound",
                R"(sdk push setup appKey=jp-key channel="" production=0 launchOptions="{\"url\":\"a b\"}")",
                "sdk tts create appId=1300 secretId=*** secretKey=***",
                "sdk weibo debugMode on=1",
                "sdk weibo register appKey=wb123",
                "sdk wechat register appId=wx123 universalLink=https://example.com/app/",
                R"(sdk stats.usage start appKey=um-key channel="")",
                "sdk stats.visit start appKey=bd-key",
            }));
  // Every call is logged too, and no secret reaches either.
  const auto logged = log.lines();
  // Stops here when the counts differ, since the loop below uses one index for both lists.
  ASSERT_EQ(logged.size(), traced.size());
  for (std::size_t i = 0; i < logged.size(); ++i) {
    // rfind with position 0 can match at the start alone, so this asks whether the logged line
    // begins with the traced one. The log may add more after it.
    EXPECT_EQ(logged[i].rfind(traced[i], 0), 0u) << logged[i];
    EXPECT_EQ(logged[i].find("s3cr3tKey"), std::string::npos);
    EXPECT_EQ(logged[i].find("AKIDsecretid"), std::string::npos);
  }
}

TEST_F(SdkStandIns, AnswersComeLaterThroughDeliverAsOnADeviceWithoutTheServices) {
  fnd::VirtualRunLoop loop;
  Clients clients = Clients::standIns([&](std::function<void()> task) { loop.post(std::move(task)); });

  std::vector<std::string> answers;
  // Registering an ad network is answered with true even here, while the chat setup gives an error
  // and the push calls give the code 1.
  clients.placementAds->registerAppId("1101",
                                      [&](bool ok) { answers.push_back("ads " + std::to_string(ok)); });
  clients.chat->setup("mq-key", [&](const std::optional<std::string>& error) {
    answers.push_back(error ? "chat error" : "chat ok");
  });
  // The tags are a std::set, so they are traced as a,b although they were given as b, a.
  clients.push->addTags({"b", "a"}, 0, [&](long code, const std::set<std::string>& tags, long seq) {
    answers.push_back("tags " + std::to_string(code) + " " + std::to_string(tags.size()) + " " +
                      std::to_string(seq));
  });
  clients.push->setAlias("vip", 123, [&](long code, const std::string& alias, long seq) {
    answers.push_back("alias " + std::to_string(code) + " " + alias + " " + std::to_string(seq));
  });
  clients.push->registrationID([&](long code, const std::string& id) {
    answers.push_back("id " + std::to_string(code) + " [" + id + "]");
  });
  auto tts = clients.textToSpeech->create(1, "", "");
  // The five settings show up in the trace in this order: projectId=7, volume=1, speed=0,
  // voiceType=0, language=1.
  tts->speak("你好 世界", SpeechSettings{7, 1, 0, 0, 1},
             [&](const std::string& error) { answers.push_back("tts " + error); });

  EXPECT_TRUE(answers.empty()) << "answers must not arrive inside the call";
  loop.runUntilIdle();
  // The answers come in the order of the calls because the loop runs posted tasks in turn. The
  // sequence numbers 0 and 123 return as they were given, and the registration id is empty.
  EXPECT_EQ(answers, (std::vector<std::string>{
                         "ads 1",
                         "chat error",
                         "tags 1 2 0",
                         "alias 1 vip 123",
                         "id 1 []",
                         std::string("tts ") + StandInTextToSpeechService::kNoServiceError,
                     }));
  const auto traced = trace.lines();
  EXPECT_NE(std::find(traced.begin(), traced.end(), "sdk push addTags tags=a,b seq=0"), traced.end());
  EXPECT_NE(
      std::find(traced.begin(), traced.end(),
                R"(sdk tts speak text="你好 世界" projectId=7 volume=1 speed=0 voiceType=0 language=1)"),
      traced.end());
  // An empty secret is shown as empty, so a missing key can be told apart.
  EXPECT_NE(std::find(traced.begin(), traced.end(), R"(sdk tts create appId=1 secretId="" secretKey="")"),
            traced.end());
}

// One call must stay one line that can be split at its spaces. Empty values and those with a
// space, a line break, a tab or a quote are put in quotes, and breaks become the two characters
// \n, so "line" and "break" stay on the same line.
TEST(SdkCall, ValuesThatWouldBreakTheLineAreQuoted) {
  struct Case {
    std::string value;
    std::string written;
  } cases[] = {
      {"wx123", "k=wx123"},
      {"", R"(k="")"},
      {"two words", R"(k="two words")"},
      {"line\nbreak", R"(k="line\nbreak")"},
      {R"(say"hi")", R"(k="say\"hi\"")"},
      {"tab\there", R"(k="tab\there")"},
  };
  for (const auto& c : cases) {
    Call call("x", "op");
    call.arg("k", c.value);
    EXPECT_EQ(call.masked(), "x op " + c.written) << c.value;
    // With no secret and no payload in the call there is nothing to hide, so both forms are equal.
    EXPECT_EQ(call.clear(), call.masked());
  }
  Call secret("x", "op");
  secret.secret("key", "top secret");
  EXPECT_EQ(secret.masked(), "x op key=***");
  // The clear form follows the same quoting rule as an ordinary argument, here because of the
  // space in the secret.
  EXPECT_EQ(secret.clear(), R"(x op key="top secret")");
  // A payload's links carry tokens: only the fake's log sees them.
  Call pushed("x", "op");
  pushed.payload("p", fnd::Value{{"url", "https://a.example/p?token=t1"}});
  // The masked form drops the link's query and keeps the rest, so ?token=t1 is gone but the host
  // and path can still be read.
  EXPECT_EQ(pushed.masked(), R"(x op p="{\"url\":\"https://a.example/p\"}")");
  EXPECT_EQ(pushed.clear(), R"(x op p="{\"url\":\"https://a.example/p?token=t1\"}")");
}

namespace {

// Keeps a space between the flag and the error, so a failure reads "0 " followed by its text. A
// list rather than one string shows how many answers came.
struct LoginDelegate : OneKeyLoginDelegate {
  std::vector<std::string> seen;
  void oneKeyLoginDidSetUp(bool ready, const std::string& error) override {
    seen.push_back(std::to_string(ready) + " " + error);
  }
};

}  // namespace

TEST_F(SdkStandIns, OneKeyLoginSetUpFailsLaterAsWithoutTheServiceAndNeverShowsTheSecret) {
  fnd::VirtualRunLoop loop;
  Clients clients = Clients::standIns([&](std::function<void()> task) { loop.post(std::move(task)); });
  auto delegate = std::make_shared<LoginDelegate>();
  // The secret holds a space and both kinds of quote, which would need quoting in the clear form.
  // The mask must replace it as a whole, with no piece left beside the ***.
  fnd::Value parameters = {{"app_secret", "s3cr3t \"'"}, {"app_id", "300011"}};

  clients.oneKeyLogin->setup(parameters, delegate);
  EXPECT_TRUE(delegate->seen.empty()) << "answers must not arrive inside the call";
  loop.runUntilIdle();
  EXPECT_EQ(delegate->seen,
            std::vector<std::string>{std::string("0 ") + StandInOneKeyLoginClient::kNoServiceError});
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"sdk onekeylogin setup app_id=300011 app_secret=***"});
  // Looks for the start of the secret rather than all of it, so a partly masked or escaped form
  // would be found too.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

  // A delegate gone by the time of the answer is not told.
  auto gone = std::make_shared<LoginDelegate>();
  clients.oneKeyLogin->setup(parameters, gone);
  // The test held the last reference it knows of, and it drops it between the call and the answer,
  // while the task is still queued.
  gone.reset();
  EXPECT_NO_FATAL_FAILURE(loop.runUntilIdle());
}
