/*
 * Carries out the application's dealings with the status bar, the interface orientation, its
 * windows and the URLs of other apps. A turn of the interface reaches the screen first, then the
 * windows, then the notification centre. canOpenURL and openURL share the table of installed
 * schemes, but only the former also asks the Info.plist. An opened URL is recorded and traced,
 * which is how a test sees it.
 */
#include "ui/Application.h"

#include <algorithm>

#include "foundation/AddressRules.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/Url.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"
#include "ui/Window.h"

namespace qvb::ui {

Application::Application(UIContext& ctx) : ctx_(ctx) {
  // The settings app answers its own address on every phone.
  schemes_[fnd::Url::schemeOf(kOpenSettingsURLString)] = false;
}

Application::~Application() {
  // Windows go before the rest; their controllers may still ask for us.
  auto windows = std::move(windows_);
  // The member is already empty by now, so code run by a window's destruction finds no windows,
  // while the other members still exist.
  windows.clear();
}

Application& Application::shared() { return UIContext::current().application(); }

void Application::setStatusBarStyle(StatusBarStyle s, bool /*animated*/) {
  if (s == statusBarStyle_) return;
  statusBarStyle_ = s;
  const char* name = s == StatusBarStyle::LightContent  ? "light"
                     : s == StatusBarStyle::DarkContent ? "dark"
                                                        : "default";
  fnd::trace(std::string("statusbar style=") + name);
}

void Application::setStatusBarHidden(bool hidden, bool /*animated*/) {
  if (hidden == statusBarHidden_) return;
  statusBarHidden_ = hidden;
  fnd::trace(std::string("statusbar hidden=") + (hidden ? "1" : "0"));
}

void Application::setStatusBarOrientation(InterfaceOrientation o, bool animated) {
  if (o == InterfaceOrientation::Unknown || o == orientation_) return;
  // Saved before the change, because the notification carries the previous orientation beside the
  // new one.
  int old = static_cast<int>(orientation_);
  orientation_ = o;
  // The screen must turn before its bounds are read, as every window takes them for its frame.
  // Layout is done before the post, so observers find the windows already turned.
  ctx_.screen().setInterfaceOrientation(o);
  Rect bounds = ctx_.screen().bounds();
  for (auto& w : windows_) {
    w->setFrame(bounds);
    w->layoutIfNeeded();
  }
  fnd::trace(std::string("orientation ") + orientationName(o));
  if (auto* nc = ctx_.notifications())
    nc->post(kDidChangeStatusBarOrientationNotification, static_cast<int>(o),
             fnd::Value{{"UIApplicationStatusBarOrientationUserInfoKey", old}});
}

Rect Application::statusBarFrame() const {
  const Screen& screen = ctx_.screen();
  // Phones hide the status bar in landscape.
  if (statusBarHidden_ || isLandscape(orientation_)) return {};
  return {0, 0, screen.bounds().width(), screen.profile().statusBarHeight};
}

// Records how the device is held and leaves it to the key window whether the interface turns;
// without a key window nothing more happens.
void Application::rotateDevice(InterfaceOrientation o) {
  device_ = o;
  if (auto w = keyWindow()) w->attemptRotation();
}

void Application::setSchemeInstalled(std::string_view scheme, bool installed, bool refuses) {
  // The added colon lets schemeOf parse a bare name, so the key is stored in the same lower-case
  // form that lookups use.
  std::string s = fnd::Url::schemeOf(std::string(scheme) + ":");
  if (s.empty()) return;
  if (installed)
    schemes_[s] = refuses;
  else
    schemes_.erase(s);
}

namespace {

bool isWebScheme(std::string_view s) { return s == "http" || s == "https"; }

// Info.plist's "LSApplicationQueriesSchemes" lists the schemes the app may
// ask about; schemeOf answers in lower case, the list may be written in any.
bool mayQuery(const fnd::Bundle* bundle, std::string_view scheme) {
  if (!bundle) return false;
  const fnd::Value* list = fnd::member(bundle->infoDictionary(), "LSApplicationQueriesSchemes");
  if (!list || !list->is_array()) return false;
  for (const auto& entry : *list)
    if (entry.is_string() && fnd::equalsIgnoringAsciiCase(entry.get_ref<const std::string&>(), scheme))
      return true;
  return false;
}

}  // namespace

// An installed scheme missing from the Info.plist list answers false here although openURL may
// open it. An installed app that refuses still counts as present, so this can answer true where
// openURL then fails.
bool Application::canOpenURL(std::string_view url) const {
  std::string s = fnd::Url::schemeOf(url);
  if (s.empty()) return false;
  if (isWebScheme(s)) return true;
  // The system's own settings address needs no listing.
  if (s == fnd::Url::schemeOf(kOpenSettingsURLString)) return true;
  return schemes_.count(s) > 0 && mayQuery(ctx_.bundle(), s);
}

void Application::openURL(std::string_view url, std::function<void(bool)> completion) {
  std::string s = fnd::Url::schemeOf(url);
  auto installed = schemes_.find(s);
  // The stored flag means "refuses", so a scheme installed with true fails here and is logged as a
  // refusal instead of a missing app. Web schemes pass without a table entry.
  bool ok = !s.empty() && (isWebScheme(s) || (installed != schemes_.end() && !installed->second));
  if (ok) {
    opened_.emplace_back(url);
    fnd::trace("open-url " + fnd::addressForLog(url));
  } else if (installed != schemes_.end()) {
    fnd::log("openURL: the app refused " + fnd::addressForLog(url));
  } else {
    fnd::log("openURL: no app opens " + fnd::addressForLog(url));
  }
  // Posted on failure too, so the completion does not run inside this call and the caller can
  // finish its own work first.
  if (completion) ctx_.runLoop().post([completion = std::move(completion), ok] { completion(ok); });
}

void Application::exit(int code) {
  // Recorded before the loop is told to quit, so whoever continues after it can read the code.
  exitCode_ = code;
  fnd::trace("exit " + std::to_string(code));
  ctx_.runLoop().quit();
}

// Null leaves the current key window in place. A window already listed keeps its position, so
// making it key again does not count as newer. The list owns the windows; key_ only observes.
void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  if (!window) return;
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
  key_ = window;
}

std::vector<std::shared_ptr<Window>> Application::windowsFrontToBack() const {
  std::vector<std::shared_ptr<Window>> out;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->isVisible()) out.push_back(*it);
  auto key = key_.lock();
  // The list arrives newest first and the stable sort keeps that order for ties. Windows A, B and
  // C on one level, added in that order with A as key, come in as C, B, A and leave as A, C, B.
  std::stable_sort(out.begin(), out.end(), [&key](const auto& a, const auto& b) {
    if (a->windowLevel() != b->windowLevel()) return a->windowLevel() > b->windowLevel();
    return a == key && b != key;
  });
  return out;
}

// Unlike the status bar setters, this traces every call, even one that changes nothing.
void Application::setIdleTimerDisabled(bool disabled) {
  idleTimerDisabled_ = disabled;
  fnd::trace(std::string("idle-timer ") + (disabled ? "disabled" : "enabled"));
}

void Application::userDidTakeScreenshot() {
  fnd::trace("screenshot");
  if (auto* nc = ctx_.notifications()) nc->post(kUserDidTakeScreenshotNotification, nullptr);
}

}  // namespace qvb::ui
