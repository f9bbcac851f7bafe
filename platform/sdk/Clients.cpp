#include "sdk/Clients.h"

namespace qvb::sdk {

Clients Clients::standIns(Deliver deliver) {
  Clients c;
  c.push = std::make_shared<StandInPushClient>(deliver);
  c.slotAds = std::make_shared<StandInAdNetworkClient>("ads.slot", deliver);
  c.placementAds = std::make_shared<StandInAdNetworkClient>("ads.placement", deliver);
  c.usageStats = std::make_shared<StandInUsageStatsClient>();
  c.visitStats = std::make_shared<StandInVisitStatsClient>();
  c.chat = std::make_shared<StandInChatClient>(deliver);
  c.textToSpeech = std::make_shared<StandInTextToSpeechService>(deliver);
  c.weChat = std::make_shared<StandInWeChatClient>();
  c.weibo = std::make_shared<StandInWeiboClient>();
  return c;
}

Clients Clients::fakes(std::shared_ptr<CallLog> log) {
  Clients c;
  c.push = std::make_shared<FakePushClient>(log);
  c.slotAds = std::make_shared<FakeAdNetworkClient>("ads.slot", log);
  c.placementAds = std::make_shared<FakeAdNetworkClient>("ads.placement", log);
  c.usageStats = std::make_shared<FakeUsageStatsClient>(log);
  c.visitStats = std::make_shared<FakeVisitStatsClient>(log);
  c.chat = std::make_shared<FakeChatClient>(log);
  c.textToSpeech = std::make_shared<FakeTextToSpeechService>(log);
  c.weChat = std::make_shared<FakeWeChatClient>(log);
  c.weibo = std::make_shared<FakeWeiboClient>(log);
  return c;
}

}  // namespace qvb::sdk
