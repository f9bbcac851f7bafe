/*
 * Checks the fake SDK clients that other tests rely on: calls go into one shared log, and answers
 * are held until a test fires them. fakeClients() builds the set around a log, and fakeOf() gets
 * from a client to its fake, where the fire methods are. A fire method hands a result to the
 * oldest waiting completion or to the registered delegate, and returns false when there is none.
 * So the order is call first, then fire, then look at what arrived.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/sdk/FakeClients.h"

using namespace qvb;
using namespace qvb::sdk;

namespace {

// Plays both the push and the speech delegate so that their events land in one list. Both
// completions are called at once, and the 0 given to the first is what the test expects to get
// back.
struct RecordingDelegate : PushDelegate, SpeechDelegate {
  std::vector<std::string> seen;
  void willPresent(const fnd::Value& payload, std::function<void(unsigned)> completion) override {
    seen.push_back("present " + fnd::toJson(payload));
    completion(0);
  }
  void didReceiveResponse(const fnd::Value& payload, std::function<void()> completion) override {
    seen.push_back("response " + fnd::toJson(payload));
    completion();
  }
  void onPlayEnd() override { seen.push_back("end"); }
};

}  // namespace

TEST(SdkFakes, RecordEveryClientInOneLogInCallOrderWithValuesInClear) {
  auto log = std::make_shared<CallLog>();
  // The clients share this log, which is why calls to different services keep their relative order
  // in it.
  Clients clients = fakeClients(log);

  clients.chat->setup("mq-key", nullptr);
  clients.push->setup("jp-key", "appstore", true, nullptr);
  // Token bytes are written as two lowercase hex digits apiece, so 0x0a keeps its leading zero and
  // the token reads 0aff.
  clients.push->registerDeviceToken(fnd::Bytes({0x0a, 0xff}));
  clients.chat->registerDeviceToken(fnd::Bytes({0x0a, 0xff}));
  clients.textToSpeech->create(1300, "sid", "skey");
  clients.slotAds->registerAppId("5001", nullptr);
  clients.weChat->registerApp("wx123", "");
  // Without a customized id the argument is left out of the line altogether, unlike the empty
  // universal link above, which is written as "".
  clients.chat->openChat({"meiqia-icon", std::nullopt}, nullptr);
  clients.chat->openChat({"meiqia-icon", "c-42"}, nullptr);

  EXPECT_EQ(log->text(),
            "chat setup appKey=mq-key\n"
            "push setup appKey=jp-key channel=appstore production=1\n"
            "push deviceToken token=0aff\n"
            "chat deviceToken token=0aff\n"
            "tts create appId=1300 secretId=sid secretKey=skey\n"
            "ads.slot register appId=5001\n"
            "wechat register appId=wx123 universalLink=\"\"\n"
            "chat open avatar=meiqia-icon\n"
            "chat open avatar=meiqia-icon customizedId=c-42");
  log->clear();
  EXPECT_TRUE(log->lines().empty());
}

TEST(SdkFakes, CompletionsWaitUntilFiredOldestFirst) {
  auto log = std::make_shared<CallLog>();
  Clients clients = fakeClients(log);
  // The fire methods belong to the fake and not to the client interface, so the test needs the
  // concrete type.
  auto& push = fakeOf<FakePushClient>(clients.push);

  std::vector<std::string> got;
  // Reads the first tag, so it needs a set that is not empty; the calls below pass one tag each.
  auto tags = [&](long code, const std::set<std::string>& t, long seq) {
    got.push_back("tags " + std::to_string(code) + " " + *t.begin() + " " + std::to_string(seq));
  };
  push.addTags({"first"}, 0, tags);
  push.setTags({"second"}, 0, tags);
  push.setAlias("vip", 123, [&](long code, const std::string& alias, long seq) {
    got.push_back("alias " + std::to_string(code) + " " + alias + " " + std::to_string(seq));
  });
  push.registrationID([&](long code, const std::string& id) { got.push_back("id " + id); });
  EXPECT_TRUE(got.empty());

  // addTags and setTags wait in the same queue. The first firing gives 6002 to "first", the second
  // gives 0 to "second", and the third finds nothing left. The tags and the sequence number come
  // from the call, the code from the firing.
  EXPECT_TRUE(push.fireTags(6002));
  EXPECT_TRUE(push.fireTags(0));
  EXPECT_FALSE(push.fireTags(0));
  EXPECT_TRUE(push.fireAlias(0));
  EXPECT_TRUE(push.fireRegistrationID(0, "1a2b"));
  EXPECT_EQ(got,
            (std::vector<std::string>{"tags 6002 first 0", "tags 0 second 0", "alias 0 vip 123", "id 1a2b"}));

  bool registered = false;
  clients.placementAds->registerAppId("1101", [&](bool ok) { registered = ok; });
  EXPECT_TRUE(fakeOf<FakeAdNetworkClient>(clients.placementAds).fireRegistered(true));
  EXPECT_TRUE(registered);

  std::optional<std::string> chatError;
  clients.chat->setup("k", [&](const std::optional<std::string>& e) { chatError = e; });
  EXPECT_TRUE(fakeOf<FakeChatClient>(clients.chat).fireSetup(std::string("bad key")));
  EXPECT_EQ(chatError, "bad key");
  // The setup completion was used up by the firing above, so a second one has nobody to tell.
  EXPECT_FALSE(fakeOf<FakeChatClient>(clients.chat).fireSetup(std::nullopt));

  // Asking for the wrong fake throws instead of returning a reference to some other type.
  EXPECT_THROW(fakeOf<FakeChatClient>(clients.push), std::logic_error);
}

TEST(SdkFakes, DelegatesReceiveWhatTheTestFires) {
  auto log = std::make_shared<CallLog>();
  Clients clients = fakeClients(log);
  auto& push = fakeOf<FakePushClient>(clients.push);
  auto& tts = fakeOf<FakeTextToSpeechService>(clients.textToSpeech);
  fnd::Value payload = {{"type", "2"}, {"url", "https://example.com/"}};

  // Nobody registered yet: nothing to fire.
  EXPECT_FALSE(push.fireWillPresent(payload, [](unsigned) {}));

  auto delegate = std::make_shared<RecordingDelegate>();
  push.registerForNotifications(PushClient::kAlert, delegate);
  // Starts at a value the delegate does not use, so the 0 it passes shows that the completion
  // really ran.
  unsigned options = 99;
  bool responded = false;
  EXPECT_TRUE(push.fireWillPresent(payload, [&](unsigned o) { options = o; }));
  EXPECT_TRUE(push.fireResponse(payload, [&] { responded = true; }));
  EXPECT_EQ(options, 0u);
  EXPECT_TRUE(responded);

  auto client = clients.textToSpeech->create(1, "sid", "skey");
  client->setDelegate(delegate);
  std::string failure;
  client->speak("hi", {}, [&](const std::string& e) { failure = e; });
  // The service hands out the very client that create() returned, so the test can reach its
  // delegate and its waiting failure callback.
  ASSERT_EQ(tts.lastClient(), client);
  tts.lastClient()->delegate()->onPlayEnd();
  EXPECT_TRUE(tts.lastClient()->fireFailure("quota"));
  EXPECT_EQ(failure, "quota");

  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"present " + fnd::toJson(payload),
                                                      "response " + fnd::toJson(payload), "end"}));
  // The client holds its delegate weakly.
  delegate.reset();
  EXPECT_FALSE(push.fireResponse(payload, [] {}));
  // The last line is still the speak call, so firing writes nothing to the log. It also shows the
  // values that empty settings stand for, such as volume=1 and language=1.
  EXPECT_EQ(log->lines().back(), "tts speak text=hi projectId=0 volume=1 speed=0 voiceType=0 language=1");
}

TEST(SdkFakes, OneKeyLoginRecordsTheSecretInClearAndAnswersWhenFired) {
  auto log = std::make_shared<CallLog>();
  Clients clients = fakeClients(log);
  auto& login = fakeOf<ScriptedOneKeyLoginClient>(clients.oneKeyLogin);
  // Joins the flag and the error into one string, so a success without an error reads "1".
  struct Delegate : OneKeyLoginDelegate {
    std::string seen;
    void oneKeyLoginDidSetUp(bool ready, const std::string& error) override {
      seen = std::to_string(ready) + error;
    }
  };
  auto delegate = std::make_shared<Delegate>();
  // Before setup() there is no delegate to answer, so the firing reports false.
  EXPECT_FALSE(login.fireSetup(true));
  clients.oneKeyLogin->setup({{"app_secret", "sec"}, {"app_id", "id1"}}, delegate);
  // The parameters are written in the order of their names, with app_id ahead of app_secret
  // although the call gives them the other way round.
  EXPECT_EQ(log->text(), "onekeylogin setup app_id=id1 app_secret=sec");
  EXPECT_TRUE(login.fireSetup(true));
  EXPECT_EQ(delegate->seen, "1");
}
