#pragma once
// The carriers' one-key login client: set up with the app's credentials at
// the end of a page load, it later signs the user in with the phone number
// of the SIM: it shows its login page and tells its delegate the action's
// result (a code and a token the carrier's gateway turns into the number).

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

// Told what became of the set-up and of each action. Main thread (through
// the client's deliver); every member does nothing unless overridden.
class OneKeyLoginDelegate {
 public:
  virtual ~OneKeyLoginDelegate() = default;
  // `error` is empty when the client is ready.
  virtual void oneKeyLoginDidSetUp(bool ready, const std::string& error) {
    (void)ready;
    (void)error;
  }
  // {"action_type": number, "result": {"code": text, "access_token": text}}.
  virtual void onActionResult(const fnd::Value& result) { (void)result; }
};

class OneKeyLoginClient {
 public:
  static constexpr const char* kAppSecret = "app_secret";
  static constexpr const char* kAppId = "app_id";
  // The action that shows the login page and answers with a token.
  static constexpr int kLoginAction = 3;

  virtual ~OneKeyLoginClient() = default;
  // `parameters` is a dictionary holding kAppSecret and kAppId texts. The
  // delegate is not owned; one that has gone is not told. Main thread.
  virtual void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) = 0;
  // {"networkType": ...}: 0 none, 1 mobile data, 2 Wi-Fi only, 3 both.
  virtual fnd::Value networkInfo() = 0;
  // Shows the client's login page (with the app's logo) and answers the
  // delegate given at set-up, or `delegate`.
  virtual void requestAction(int action, const std::string& logo,
                             std::weak_ptr<OneKeyLoginDelegate> delegate) = 0;
  virtual void dismissLoginPage() = 0;
};

// How each call is written down, by the stand-in and the recording fake
// alike: "app_secret" as a secret, the other members as they are.
struct OneKeyLoginCalls {
  static Call setup(const fnd::Value& parameters);
  static Call requestAction(int action, const std::string& logo);
  static Call dismissLoginPage();
};

// A phone without the carriers' service or mobile data: set-up fails, the
// network is none.
class StandInOneKeyLoginClient final : public OneKeyLoginClient {
 public:
  static constexpr const char* kNoServiceError = "one-key login unavailable: no carrier service";
  explicit StandInOneKeyLoginClient(Deliver deliver = {}) : deliver_(std::move(deliver)) {}
  void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) override;
  fnd::Value networkInfo() override { return {{"networkType", 0}}; }
  void requestAction(int action, const std::string& logo,
                     std::weak_ptr<OneKeyLoginDelegate> delegate) override;
  void dismissLoginPage() override;

 private:
  Deliver deliver_;
};

// Records every call and answers from its script: kinds "setup" and
// "login" (values "code", "access_token", "action_type" (3)); switch
// "mobileData" (default true: network type 1, else 0). A set-up without an
// answer waits for fireSetup().
class ScriptedOneKeyLoginClient final : public OneKeyLoginClient {
 public:
  ScriptedOneKeyLoginClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  void setup(const fnd::Value& parameters, std::weak_ptr<OneKeyLoginDelegate> delegate) override;
  fnd::Value networkInfo() override { return {{"networkType", script_.on("mobileData", true) ? 1 : 0}}; }
  void requestAction(int action, const std::string& logo,
                     std::weak_ptr<OneKeyLoginDelegate> delegate) override;
  void dismissLoginPage() override;

  // Answers the oldest waiting set-up; false when none waits.
  bool fireSetup(bool ready, const std::string& error = {});
  // Tells the last delegate an action result.
  bool fireAction(const fnd::Value& result);

 private:
  Record record_;
  Deliver deliver_;
  PeerScript script_;
  std::weak_ptr<OneKeyLoginDelegate> setupDelegate_;
  bool setupWaiting_ = false;
  std::weak_ptr<OneKeyLoginDelegate> actionDelegate_;
};

}  // namespace qvb::sdk
