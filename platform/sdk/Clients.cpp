#include "sdk/Clients.h"

namespace qvb::sdk {

Clients Clients::standIns(const Deliver& deliver) {
  Clients c;
  c.push = std::make_shared<StandInPushClient>(deliver);
  // Both advertising networks use one class, so the name passed in is what tells their calls apart
  // in the log.
  c.slotAds = std::make_shared<StandInAdNetworkClient>(kSlotAdsNetwork, deliver);
  c.placementAds = std::make_shared<StandInAdNetworkClient>(kPlacementAdsNetwork, deliver);
  c.usageStats = std::make_shared<StandInUsageStatsClient>();
  c.visitStats = std::make_shared<StandInVisitStatsClient>();
  c.chat = std::make_shared<StandInChatClient>(deliver);
  c.textToSpeech = std::make_shared<StandInTextToSpeechService>(deliver);
  c.weChat = std::make_shared<StandInWeChatClient>(deliver);
  c.weibo = std::make_shared<StandInWeiboClient>(deliver);
  c.oneKeyLogin = std::make_shared<StandInOneKeyLoginClient>(deliver);
  // Here too the name alone separates the two providers.
  c.firstLocation = std::make_shared<StandInLocationClient>(kFirstLocation);
  c.secondLocation = std::make_shared<StandInLocationClient>(kSecondLocation);

  c.qq = std::make_shared<StandInQQClient>(deliver);
  c.appleSignIn = std::make_shared<StandInAppleSignInClient>(deliver);
  c.store = std::make_shared<StandInStoreClient>();
  c.paymentApps = std::make_shared<StandInPaymentAppsClient>();
  return c;
}

}  // namespace qvb::sdk
