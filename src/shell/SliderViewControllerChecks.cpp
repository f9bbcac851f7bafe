// The platform's version check, its availability check and the store's
// published version, run once the container's view has loaded (and again by
// the web container after page loads).

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/HttpClient.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "foundation/ValueBounds.h"
#include "services/device/DeviceInfo.h"
#include "shell/DataRequest.h"
#include "shell/DictionaryCategories.h"
#include "shell/SliderViewController.h"
#include "shell/VersionCompare.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// The longest store lookup reply taken: one app's record is a few KiB.
constexpr std::size_t kMaxStoreReplyBytes = 1u << 20;

// Callbacks hold the container weakly and get it back here; the result is null once the container
// is gone. The static cast is valid only for a weak pointer taken from a SliderViewController, as
// each caller in this file does.
std::shared_ptr<SliderViewController> selfOf(const std::weak_ptr<ui::ViewController>& weak) {
  return std::static_pointer_cast<SliderViewController>(weak.lock());
}

std::string textOf(const fnd::Value& dict, std::string_view key) {
  return fnd::textOrEmpty(fnd::member(dict, key));
}

// An update text of the configuration, trimmed; nullopt when that leaves
// nothing.
std::optional<std::string> updateText(std::string_view key) {
  // A setting made of blanks counts as unset, so the callers' value_or puts in the built-in text
  // and a button never ends up with an empty caption.
  std::string text(fnd::trimWhitespaceAndNewlines(configText(key)));
  if (text.empty()) return std::nullopt;
  return text;
}

const fnd::Value& infoPlist() { return AppContext::current().bundle().infoDictionary(); }

// The home address the platform is told: the home tab's address with the
// tab bar, else "MainUrl".
std::optional<std::string> homeAddress() {
  if (configOn("is_bottom_menu")) {
    const fnd::Value* tabs = config("Tabbar");
    if (!tabs || !tabs->is_array()) return std::nullopt;
    // The index counts from 0: with three tabs, 2 names the last one, while 3 or -1 gives nullopt,
    // which leaves "mainurl" out of the form.
    long long index = configInt("HomePage");
    if (index < 0 || static_cast<std::size_t>(index) >= tabs->size()) return std::nullopt;
    return fnd::textValue(fnd::member((*tabs)[static_cast<std::size_t>(index)], "btn_url"));
  }
  return fnd::textValue(config("MainUrl"));
}

// The version check's form; a value that is missing leaves out only its own
// field.
fnd::Value versionFields() {
  fnd::Value fields = fnd::Value::object();
  auto put = [&](const char* key, std::optional<std::string> value) {
    if (value) fields[key] = *value;
  };
  put("version", fnd::textValue(fnd::member(infoPlist(), "CFBundleVersion")));
  put("mainurl", homeAddress());
  // "cssDic" is the description storeInject keeps, so these numbers tell the server which script
  // and style the app already has. "-1" is sent when nothing is stored or the number is missing.
  auto cssDic = AppContext::current().userDefaults().objectForKey("cssDic");
  bool hasDic = cssDic && cssDic->is_object();
  auto number = [&](const char* key) {
    auto value = hasDic ? fnd::textValue(fnd::member(*cssDic, key)) : std::nullopt;
    return value ? *value : std::string("-1");
  };
  put("jsno", number("jsno"));
  put("cssno", number("cssno"));
  auto& device = DeviceInfo::shareManager();
  std::string osver = device.getCurrentSystem();
  if (!osver.empty()) put("osver", osver);
  std::string model = device.getDeviceName();
  // Spaces and slashes become underscores: "iPhone 6 Plus" is sent as "iPhone_6_Plus".
  for (char& c : model)
    if (c == ' ' || c == '/') c = '_';
  if (!model.empty()) put("model", model);
  return fields;
}

}  // namespace

// Posts the form and passes a reply to versionReply, a failed request to checkAppAvailable.
// Without a check address nothing is sent, and neither of the two is reached from here.
void SliderViewController::checkVersion() {
  std::string url = configText("CheckVersionURL");
  if (url.empty()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  DataRequest().PostForUrl(
      url, versionFields(),
      [weak](DataRequest::Handle, const fnd::Value& reply) {
        if (auto self = selfOf(weak)) self->versionReply(reply);
      },
      [weak](DataRequest::Handle, const fnd::HttpError&) {
        if (auto self = selfOf(weak)) self->checkAppAvailable();
      });
}

void SliderViewController::versionReply(const fnd::Value& reply) {
  // Set before the shape of the reply is looked at, so even a reply that is not a dictionary
  // counts as an answered check.
  AppContext::current().userDefaults().setObject("checkVersion", true);
  if (!reply.is_object()) return;
  const fnd::Value* datas = fnd::member(reply, "datas");
  const fnd::Value data = datas ? *datas : fnd::Value();  // member() reads a non-dictionary as empty
  // Any code but "200" ends the check: the message is shown if there is one, and neither the
  // pushed files nor the version number is read.
  if (textOf(reply, "code") != "200") {
    std::string msg = textOf(reply, "msg");
    if (!msg.empty()) showCheckMessage(msg, data);
    return;
  }
  if (const fnd::Value* inject = fnd::member(reply, "inject");
      inject && inject->is_object() && !inject->empty())
    storeInject(*inject);

  // A "v_no" that reads as 0 leaves the decision to the version published in the store; any other
  // value is compared with the installed build number.
  long long vNo = fnd::integerValue(fnd::member(data, "v_no"));
  if (vNo == 0) {
    checkAppStoreVersion();
    return;
  }
  const fnd::Value* build = fnd::member(infoPlist(), "CFBundleVersion");
  std::string path = textOf(data, "path");
  // The alert needs an installed build below v_no and an address to open: build 12 against 15 asks
  // for the update, 15 against 15 does not.
  if (!fnd::isMissing(build) && fnd::integerValue(build) < vNo && !path.empty()) {
    auto alert = ui::AlertController::make(textOf(data, "title"), textOf(reply, "msg"));
    // Only force "1" takes the cancel button away; a missing value keeps it. showCheckMessage
    // reads the field more strictly and offers cancel only for "0".
    if (textOf(data, "force") != "1")
      alert->addAction(
          {updateText("update_version_cancel_ios").value_or("取消"), ui::AlertAction::Style::Cancel, {}});
    alert->addAction({updateText("update_version_sure_ios").value_or("确定"), ui::AlertAction::Style::Default,
                      [path](const ui::AlertAction&) { ui::Application::shared().openURL(path); }});
    presentCheckAlert(alert);
  }
  checkAppAvailable();
}

// The pushed script runs in every page with the bridge, so it is stored only
// when the check itself and every announced file come over a secure
// context; otherwise the old description stays.
void SliderViewController::storeInject(const fnd::Value& inject) {
  // The check's own address is tested along with the files, because its reply is what names them.
  // A file address that is empty is not tested, and one refused address drops the whole
  // description.
  std::vector<std::string> addresses = {configText("CheckVersionURL")};
  for (const char* key : {"cssurl", "jsurl"})
    if (auto url = textOf(inject, key); !url.empty()) addresses.push_back(url);
  for (const auto& url : addresses) {
    if (!fnd::isSecureContextAddress(url)) {
      fnd::log("SliderViewController: pushed style and script refused, not a secure address: " +
               fnd::addressForLog(url));
      return;
    }
  }
  // Stored before the hook runs, so a hook that reads "cssDic" finds the new description. The hook
  // is optional and may be unset.
  AppContext::current().userDefaults().setObject("cssDic", fnd::withoutNulls(inject));
  if (fetchInjected) fetchInjected();
}

void SliderViewController::checkAppAvailable() {
  auto& ctx = AppContext::current();
  // The flag is set by versionReply, and by connection when the store has a newer version; while
  // it stands, no availability request is sent.
  if (ctx.userDefaults().boolForKey("checkVersion")) return;
  std::string url = configText("CheckAppURL");
  if (url.empty()) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  DataRequest().PostForUrl(
      url, nullptr,
      [weak](DataRequest::Handle, const fnd::Value& reply) {
        auto self = selfOf(weak);
        if (!self || !reply.is_object()) return;
        const fnd::Value* datas = fnd::member(reply, "datas");
        // A missing "datas" is accepted and shows the message without options, but one that is not
        // a dictionary drops the reply. Here code "0" brings the message, whereas the version
        // check shows one for any code but "200".
        if (datas && !datas->is_object()) return;
        std::string msg = textOf(reply, "msg");
        if (textOf(reply, "code") == "0" && !msg.empty())
          self->showCheckMessage(msg, datas ? *datas : fnd::Value());
      },
      [](DataRequest::Handle, const fnd::HttpError&) {});
}

// Shows a server message for both checks. The confirm button is added in every case, the cancel
// button only for force "0", so a reply without that field leaves confirming as the one choice.
void SliderViewController::showCheckMessage(const std::string& msg, const fnd::Value& datas) {
  auto alert = ui::AlertController::make("", msg);
  if (textOf(datas, "force") == "0") alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  // Read now and copied into the handler, because the handler runs after the reply that datas
  // refers to may be gone.
  bool close = textOf(datas, "close") == "1";
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  alert->addAction({"确定", ui::AlertAction::Style::Default, [weak, close](const ui::AlertAction&) {
                      if (auto self = selfOf(weak); self && close) self->exitApplication();
                    }});
  presentCheckAlert(alert);
}

void SliderViewController::presentCheckAlert(const std::shared_ptr<ui::ViewController>& alert) {
  // Asks whether the view is loaded before touching view(), then presents from the window's root
  // controller. Without a loaded view, a window or a root controller, the container presents the
  // alert itself.
  ui::Window* window = isViewLoaded() ? view()->window() : nullptr;
  ui::ViewController* root =
      window && window->rootViewController() ? window->rootViewController().get() : this;
  root->presentViewController(alert, true);
}

void SliderViewController::checkAppStoreVersion() { judgeAppVersion(); }

// Looks the app up in the store by its configured id and hands the body of a good reply to
// connection. A failed transfer or a status outside 200 to 299 ends the check silently.
void SliderViewController::judgeAppVersion() {
  auto& ctx = AppContext::current();
  fnd::HttpRequest request;
  request.url = ctx.settings().appStoreHost + "/lookup?id=" + configText("AppleID");
  request.maxBodyBytes = kMaxStoreReplyBytes;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  ctx.httpClient().send(std::move(request), [weak](auto, const fnd::HttpResult& result) {
    auto self = selfOf(weak);
    if (!self || !result.ok() || result.response->status < 200 || result.response->status >= 300) return;
    self->connection(result.response->body);
  });
}

// Judges by the first record of the lookup. Text that does not parse, or an empty result list,
// ends without an alert.
void SliderViewController::connection(const std::string& data) {
  auto reply = fnd::parseJson(data);
  if (!reply || !reply->is_object()) return;
  const fnd::Value* results = fnd::member(*reply, "results");
  if (!results || !results->is_array() || results->empty()) return;
  const fnd::Value& first = (*results)[0];
  std::string store = textOf(first, "version");
  std::string installed = textOf(infoPlist(), "CFBundleShortVersionString");
  fnd::log("商店的版本是" + store);
  fnd::log("当前的版本是" + installed);
  // An installed version equal to or above the store's stops here: 2.1 against 2.1 stays quiet,
  // 2.1 against 2.2 goes on to the alert.
  if (compareDottedVersions(installed, store) >= 0) return;
  fnd::log("有新版本");
  AppContext::current().userDefaults().setObject("checkVersion", true);
  // A configured text replaces the whole sentence, so the app name and the store version appear
  // only in the built-in one.
  std::string message = updateText("update_version_message_ios")
                            .value_or(textOf(first, "trackCensoredName") + "有" + store + "版本了");
  auto alert = ui::AlertController::make("提醒", message);
  alert->addAction(
      {updateText("update_version_cancel_ios").value_or("取消"), ui::AlertAction::Style::Cancel, {}});
  std::string link = textOf(first, "trackViewUrl");
  alert->addAction({updateText("update_version_sure_ios").value_or("确定"), ui::AlertAction::Style::Default,
                    [link](const ui::AlertAction&) { ui::Application::shared().openURL(link); }});
  presentCheckAlert(alert);
}

}  // namespace qvb
