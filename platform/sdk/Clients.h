#pragma once
// Every outside client that the app registers at launch, in one place: the
// app context holds one set, and a test swaps in the recording fakes of the
// test-support library.

#include <memory>

#include "sdk/AdNetworkClient.h"
#include "sdk/AppleSignInClient.h"
#include "sdk/Call.h"
#include "sdk/ChatClient.h"
#include "sdk/LocationClient.h"
#include "sdk/OneKeyLoginClient.h"
#include "sdk/PaymentAppsClient.h"
#include "sdk/PushClient.h"
#include "sdk/QQClient.h"
#include "sdk/StoreClient.h"
#include "sdk/TextToSpeechClient.h"
#include "sdk/UsageStatsClient.h"
#include "sdk/WeChatClient.h"
#include "sdk/WeiboClient.h"

namespace qvb::sdk {

struct Clients {
  // The advertising networks' names in the trace and the call log.
  static constexpr const char* kSlotAdsNetwork = "ads.slot";
  static constexpr const char* kPlacementAdsNetwork = "ads.placement";

  std::shared_ptr<PushClient> push;
  // The first advertising network ("isOpenCsjAd"), addressed by slot ids.
  std::shared_ptr<AdNetworkClient> slotAds;
  // The second advertising network ("isOpenTxAd"), addressed by placement ids.
  std::shared_ptr<AdNetworkClient> placementAds;
  // The first usage-statistics client ("UM_APPKEY_ios").
  std::shared_ptr<UsageStatsClient> usageStats;
  // The second usage-statistics client ("BAIDU_STAT_KEY_ios").
  std::shared_ptr<VisitStatsClient> visitStats;
  std::shared_ptr<ChatClient> chat;
  std::shared_ptr<TextToSpeechService> textToSpeech;
  std::shared_ptr<WeChatClient> weChat;
  std::shared_ptr<WeiboClient> weibo;
  // The carriers' one-key login ("isOXSai").
  std::shared_ptr<OneKeyLoginClient> oneKeyLogin;
  // The first and second map providers' location clients
  // ("loactionService_ios" "1" and "0").
  static constexpr const char* kFirstLocation = "location.first";
  static constexpr const char* kSecondLocation = "location.second";
  std::shared_ptr<LocationClient> firstLocation;
  std::shared_ptr<LocationClient> secondLocation;

  std::shared_ptr<QQClient> qq;
  std::shared_ptr<AppleSignInClient> appleSignIn;
  // In-app purchase.
  std::shared_ptr<StoreClient> store;
  // Where the provider payments' entry points hand their orders.
  std::shared_ptr<PaymentAppsClient> paymentApps;

  // The stand-ins of a device without these services; their answers go
  // through `deliver` (the app passes its main run loop's post).
  static Clients standIns(const Deliver& deliver = {});
};

}  // namespace qvb::sdk
