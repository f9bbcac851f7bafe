#pragma once
// The application delegate: lives for the whole process and holds the decoded
// configuration, the window, the layout scale factors and the brightness and
// background-audio state. The launch lives in AppDelegateLaunch.cpp.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Value.h"
#include "sdk/PushClient.h"
#include "sdk/TextToSpeechClient.h"
#include "sdk/WeChatClient.h"
#include "sdk/WeiboClient.h"
#include "shell/GXViewController.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Orientation.h"

namespace qvb::ui {
class Window;
}
namespace qvb::fnd {
class Timer;
}
namespace qvb::sdk {
class TextToSpeechClient;
}

namespace qvb {

class AppContext;

// The platform's application delegate (ui::Application holds it weakly).
// It is also the WeChat and Weibo clients' delegate for addresses those apps
// hand back, the push client's and the speech client's.
class AppDelegate : public ui::ApplicationDelegate,
                    public sdk::WeChatDelegate,
                    public sdk::WeiboDelegate,
                    public sdk::PushDelegate,
                    public sdk::SpeechDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  explicit AppDelegate(AppContext& ctx);
  static AppDelegate& shared();

  ~AppDelegate() override;

  // The decoded configuration, or null while none is loaded (the context's
  // ConfigStore holds it). Once stored it never changes.
  const fnd::Value* plistDic() const;
  // Stores the configuration once; later calls keep the first.
  const fnd::Value* setPlistDic(fnd::Value dic);

  // Fills the router's pattern list from the configuration, once at launch.
  void readPrimitive();

  AppContext& context() { return ctx_; }

  // Makes the tab bar's web pages (installed on the tab bar at launch).
  static GXViewController::WebPageMaker tabPageMaker();

  // --- Launch (main thread) ---

  // The exit code of an app whose shared resources lack what it cannot run
  // without (the bridge functions).
  static constexpr int kStartupErrorExitCode = 70;
  // The launch sequence; always true. Runs once per process.
  bool didFinishLaunchingWithOptions(const fnd::Value& launchOptions) override;
  // Every interface orientation; each controller narrows it.
  ui::OrientationMask supportedInterfaceOrientationsForWindow() const { return ui::orientation_mask::All; }

  // A design size times the screen's scale factor.
  double autoScaleW(double width) const { return width * autoSizeScaleW; }
  double autoScaleH(double height) const { return height * autoSizeScaleH; }

  // The launch steps, in the order the launch runs them.
  void initCustomerService();
  void initAutoScaleSize();
  void setLeftView();
  void setJSPUSH(const fnd::Value& launchOptions);
  // Registers the Weibo and WeChat clients; the launch runs it on the global queue.
  void UMShareSet();
  void getADHost();
  void getAppOpenNum();

  // The date "YYYY-MM-DD" of a moment in UTC+8, as the launch counter keeps it.
  static std::string launchDate(std::chrono::system_clock::time_point when);

  // --- Addresses from other apps (AppDelegateOpenURL.cpp) ---

  // Chain A, the older form.
  bool handleOpenURL(const std::string& url) override;
  // Chain B: A with the deep link before the payment provider's return.
  bool openURL(const std::string& url, const std::string& sourceApplication,
               const fnd::Value& annotation) override;
  bool continueUserActivity(const ui::UserActivity& activity) override;
  // One handler of a chain: it answers whether it took the address.
  struct OpenURLStep {
    std::string name;
    std::function<bool(const std::string& url)> take;
  };
  enum class OpenURLChain { A, B };
  // The handlers in the order the chain asks them.
  std::vector<OpenURLStep> openURLSteps(OpenURLChain chain);
  // The first step that takes the address ends the chain; the last step's
  // answer is the chain's.
  static bool runOpenURLChain(const std::vector<OpenURLStep>& steps, const std::string& url);
  // "SCHEME://url=ADDRESS": the customer's address opens in a presented
  // secondary page. False for another text.
  bool qvbOpenUrl(const std::string& url);
  // "SCHEME://ADDRESS" of "H5WXPayScheme": the customer's address loads in
  // the web view that started the web payment. False for another text.
  bool MYheCallbackULR(const std::string& url);
  void onResp(const sdk::WeChatResponse& response) override;
  void didReceiveWeiboResponse(const sdk::WeiboResponse& response) override;

  // --- Pushes (AppDelegatePush.cpp) ---

  void didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token) override;
  // P1: the older form.
  void didReceiveRemoteNotification(const fnd::Value& payload) override;
  // P2: completes with new data before anything is shown.
  void didReceiveRemoteNotification(const fnd::Value& payload,
                                    std::function<void(ui::BackgroundFetchResult)> completion) override;
  // P3 and P4, from the push client.
  void willPresent(const fnd::Value& payload, std::function<void(unsigned options)> completion) override;
  void didReceiveResponse(const fnd::Value& payload, std::function<void()> completion) override;
  // Opens a push: its body spoken, a type "2" push's "url" in a presented
  // secondary page.
  void coustormAlertViewWithUserInfo(const fnd::Value& payload);
  // Reads `text` aloud with the start-up speech client.
  void StartIflyMSCwithLanguage(const std::string& text);
  // The speech settings of the last spoken push.
  sdk::SpeechSettings config2;

  // --- Leaving and returning (AppDelegateTransitions.cpp) ---

  void applicationWillResignActive() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationDidBecomeActive() override;
  // One step of the brightness ramp back to appBrightness.
  void timerFire();
  // The ramp's steps so far; the ramp runs while its timer is set.
  int rampStep = 0;
  bool isRamping() const { return rampTimer_ != nullptr; }

  // The app's only window, made at launch.
  std::shared_ptr<ui::Window> window;
  // Brightness a page asked for, and whether the app keeps its own.
  double appBrightness = 0;
  bool preserveAppB = false;
  bool AudioPlayBG = false;
  // Layout scale factors, written once at launch before any page reads them.
  double autoSizeScaleW = 1;
  double autoSizeScaleH = 1;
  // Made at launch when "isTTSvoice" is on.
  std::shared_ptr<sdk::TextToSpeechClient> ttsClient;
  // The clock of the launch counter; tests fix the date.
  std::function<std::chrono::system_clock::time_point()> clock = [] {
    return std::chrono::system_clock::now();
  };

  // The screen's own brightness when the app started.
  double deviceBrightness() const { return deviceBrightness_; }

 private:
  // A push after the push client has seen it: opened at once unless the app
  // is active, where it is spoken and a type "2" push asks first.
  void receivePush(const fnd::Value& payload);
  void speakPush(const fnd::Value& payload);
  void stopRamp();
  void clearBadge();
  std::shared_ptr<fnd::Timer> rampTimer_;
  AppContext& ctx_;
  double deviceBrightness_ = 0;
};

}  // namespace qvb
