// Pushes: every payload goes to the push client; one that arrives while
// the app is away opens at once, one that arrives while it is in front is
// spoken and, when it carries an address (type "2"), asks the user first.

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "foundation/Value.h"
#include "launch/AppDelegate.h"
#include "sdk/ChatClient.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Window.h"
#include "web/QRCodeResultController.h"

namespace qvb {

namespace {

// Reads aps.alert.key, for instance "title". An alert sent as a plain string instead of an object
// gives empty text, as does a missing level.
std::string alertText(const fnd::Value& payload, std::string_view key) {
  const fnd::Value* aps = fnd::member(payload, "aps");
  const fnd::Value* alert = aps ? fnd::member(*aps, "alert") : nullptr;
  if (!alert || !alert->is_object()) return {};
  return fnd::textOrEmpty(fnd::member(*alert, key));
}

// Tests that the key is there, not that its text is non-empty. A plain string alert has no body by
// this test, so it is not spoken.
bool hasBody(const fnd::Value& payload) {
  const fnd::Value* aps = fnd::member(payload, "aps");
  const fnd::Value* alert = aps ? fnd::member(*aps, "alert") : nullptr;
  return alert && alert->is_object() && fnd::member(*alert, "body");
}

bool carriesAddress(const fnd::Value& payload) {
  return fnd::textOrEmpty(fnd::member(payload, "type")) == "2";
}

// Null without a key window or when the window has no root, so callers must test it.
ui::ViewControllerPtr rootController() {
  std::shared_ptr<ui::Window> window = ui::Application::shared().keyWindow();
  return window ? window->rootViewController() : nullptr;
}

}  // namespace

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const fnd::Bytes& token) {
  ctx_.clients().push->registerDeviceToken(token);
  ctx_.clients().chat->registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const fnd::Value& payload) {
  ctx_.clients().push->handleRemoteNotification(payload);
  receivePush(payload);
}

void AppDelegate::didReceiveRemoteNotification(const fnd::Value& payload,
                                               std::function<void(ui::BackgroundFetchResult)> completion) {
  ctx_.clients().push->handleRemoteNotification(payload);
  // Answered before the push is acted on, so the system's wait doesn't depend on a page or an
  // alert. The result is NewData for every payload.
  completion(ui::BackgroundFetchResult::NewData);
  receivePush(payload);
}

void AppDelegate::willPresent(const fnd::Value& payload, std::function<void(unsigned options)> completion) {
  receivePush(payload);
  // The app shows the push itself: no banner of the system's.
  completion(0);
}

void AppDelegate::didReceiveResponse(const fnd::Value& payload, std::function<void()> completion) {
  receivePush(payload);
  completion();
}

// Splits on the app's state. Every state but Active, so also the inactive moment while the app
// comes forward, opens the push without asking.
void AppDelegate::receivePush(const fnd::Value& payload) {
  if (ui::Application::shared().applicationState() != ui::ApplicationState::Active) {
    coustormAlertViewWithUserInfo(payload);
    return;
  }
  // Spoken before the address test, so a push that carries no address is still heard.
  speakPush(payload);
  if (!carriesAddress(payload)) return;
  auto alert = ui::AlertController::make(alertText(payload, "title"), alertText(payload, "body"));
  alert->addAction({"取消", ui::AlertAction::Style::Cancel, {}});
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The payload is copied because the reference ends with this call while the alert waits for a
  // tap. The delegate is held weakly, so a waiting alert doesn't keep it alive.
  alert->addAction({"查看", ui::AlertAction::Style::Default, [weak, payload](const ui::AlertAction&) {
                      if (auto self = weak.lock()) self->coustormAlertViewWithUserInfo(payload);
                    }});
  if (ui::ViewControllerPtr root = rootController())
    root->presentViewController(alert, true);
  else
    fnd::log("push: no window to ask on");
}

// Opens the push's page, reached directly when the app is not active or from the alert's second
// button. A missing title or url goes on as empty text.
void AppDelegate::coustormAlertViewWithUserInfo(const fnd::Value& payload) {
  speakPush(payload);
  if (!carriesAddress(payload)) return;
  // The push's own sender is the customer: its address opens as sent.
  SecondaryPageOptions options;
  options.title = alertText(payload, "title");
  options.who = "push";
  openSecondaryPage(fnd::textOrEmpty(fnd::member(payload, "url")), options);
}

void AppDelegate::speakPush(const fnd::Value& payload) {
  // Speech needs both switches and a body. isTTSvoice is also what makes launch create the client,
  // while isPushToAudio governs pushes alone.
  if (!configOn("isTTSvoice") || !configOn("isPushToAudio") || !hasBody(payload)) return;
  StartIflyMSCwithLanguage(alertText(payload, "body"));
}

void AppDelegate::StartIflyMSCwithLanguage(const std::string& text) {
  // Launch creates the client only with a configuration present and isTTSvoice on.
  if (!ttsClient) {
    fnd::log("push: no speech client to read it aloud");
    return;
  }
  ttsClient->setDelegate(weak_from_this());
  // Starts from fresh settings for each text, so nothing set for an earlier one carries over; only
  // the project id is filled in.
  config2 = sdk::SpeechSettings{};
  config2.projectId = configInt("tx_tts_project_id");
  ttsClient->speak(text, config2, [](const std::string& error) { fnd::log("输出错误信息" + error); });
}

}  // namespace qvb
