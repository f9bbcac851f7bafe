/*
 * Builds a client set around one log, so calls to different clients appear in a single sequence.
 * The Fake clients that record take the log itself, while the Scripted ones take a recording
 * function and the `deliver` they answer through.
 */
#include "support/sdk/FakeClients.h"

namespace qvb::sdk {

Record recordTo(const std::shared_ptr<CallLog>& log) {
  // Capturing the shared pointer by value keeps the log alive for as long as a client holds this
  // function.
  return [log](const Call& call) { log->add(call); };
}

Clients fakeClients(const std::shared_ptr<CallLog>& log, const Deliver& deliver) {
  Clients c;
  c.push = std::make_shared<FakePushClient>(log);
  c.slotAds = std::make_shared<FakeAdNetworkClient>(Clients::kSlotAdsNetwork, log);
  c.placementAds = std::make_shared<FakeAdNetworkClient>(Clients::kPlacementAdsNetwork, log);
  c.usageStats = std::make_shared<FakeUsageStatsClient>(log);
  c.visitStats = std::make_shared<FakeVisitStatsClient>(log);
  c.chat = std::make_shared<FakeChatClient>(log);
  c.textToSpeech = std::make_shared<FakeTextToSpeechService>(log);
  // The location fakes are built from their constant alone and are not handed the log.
  c.firstLocation = std::make_shared<FakeLocationClient>(Clients::kFirstLocation);
  c.secondLocation = std::make_shared<FakeLocationClient>(Clients::kSecondLocation);
  c.weChat = std::make_shared<ScriptedWeChatClient>(recordTo(log), deliver);
  c.weibo = std::make_shared<ScriptedWeiboClient>(recordTo(log), deliver);
  c.oneKeyLogin = std::make_shared<ScriptedOneKeyLoginClient>(recordTo(log), deliver);
  c.qq = std::make_shared<ScriptedQQClient>(recordTo(log), deliver);
  c.appleSignIn = std::make_shared<ScriptedAppleSignInClient>(recordTo(log), deliver);
  c.store = std::make_shared<ScriptedStoreClient>(recordTo(log), deliver);
  c.paymentApps = std::make_shared<ScriptedPaymentAppsClient>(recordTo(log), deliver);
  return c;
}

}  // namespace qvb::sdk
