#pragma once
// What the application tells its delegate, and what the system's
// notification centre tells its own delegate. Every member is called on the
// main thread by ui::Application, in the platform's order; the defaults do
// nothing and answer NO.

#include <functional>
#include <string>

#include "foundation/Value.h"

namespace qvb::ui {

enum class ApplicationState { Active, Inactive, Background };

// What a background fetch brought.
enum class BackgroundFetchResult { NewData, NoData, Failed };

// Something the user was doing elsewhere that continues here: a universal
// link arrives as the browsing-web type with the page's address.
struct UserActivity {
  static constexpr const char* kBrowsingWeb = "NSUserActivityTypeBrowsingWeb";
  std::string activityType;
  // Empty when the activity has no page.
  std::string webpageURL;
};

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  virtual bool didFinishLaunchingWithOptions(const fnd::Value& launchOptions) {
    (void)launchOptions;
    return true;
  }
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidBecomeActive() {}

  // Another app hands over a URL: the older form, and the form with the
  // sending app. The answer says whether the app took it.
  virtual bool handleOpenURL(const std::string& url) {
    (void)url;
    return false;
  }
  virtual bool openURL(const std::string& url, const std::string& sourceApplication,
                       const fnd::Value& annotation) {
    (void)url, (void)sourceApplication, (void)annotation;
    return false;
  }
  // The restoration handler of the platform is never offered: nothing here
  // restores.
  virtual bool continueUserActivity(const UserActivity& activity) {
    (void)activity;
    return false;
  }

  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token) { (void)token; }
  virtual void didReceiveRemoteNotification(const fnd::Value& payload) { (void)payload; }
  // The completion must be called once, with what the push brought.
  virtual void didReceiveRemoteNotification(const fnd::Value& payload,
                                            std::function<void(BackgroundFetchResult)> completion) {
    (void)payload;
    completion(BackgroundFetchResult::NoData);
  }
};

// The system's notification centre delegate (on systems 10 and later the
// push client sets one): a push while the app is in front, and the user's
// answer to one. Each completion must be called once.
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // `options`: what to show of the push (alert 1, badge 2, sound 4), 0 none.
  virtual void willPresentNotification(const fnd::Value& userInfo,
                                       std::function<void(unsigned options)> completion) {
    (void)userInfo;
    completion(0);
  }
  virtual void didReceiveNotificationResponse(const fnd::Value& userInfo, std::function<void()> completion) {
    (void)userInfo;
    completion();
  }
};

}  // namespace qvb::ui
