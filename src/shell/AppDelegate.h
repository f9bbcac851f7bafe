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

#include "foundation/Value.h"
#include "shell/GXViewController.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Orientation.h"

namespace qvb::ui {
class Window;
}
namespace qvb::sdk {
class TextToSpeechClient;
}

namespace qvb {

class AppContext;

// The platform's application delegate (ui::Application holds it weakly).
class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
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
  AppContext& ctx_;
  double deviceBrightness_ = 0;
};

}  // namespace qvb
