/*
 * Runs the face commands of a page: registering, logging in, verifying an account and checking
 * liveness. The first three show a capture screen, send its best image to the face service and
 * turn the answer into a "code,message" text for the page. Liveness shows its own screen and
 * replies with what that screen reports. No state is kept here; each step passes the CommandCall
 * on by copy, so the reply still finds its page after the asynchronous work.
 */
#include "bridge/FaceCommands.h"

#include <algorithm>

#include "bridge/BridgeHost.h"
#include "foundation/Text.h"
#include "services/download/ImageIOSave.h"
#include "services/face/DetectionViewController.h"
#include "services/face/LivenessViewController.h"
#include "services/face/LivingConfigModel.h"
#include "services/face/NetAccessModel.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace qvb {

namespace {

// Null when there is no key window, and callers then end without showing a screen or replying.
std::shared_ptr<ui::ViewController> keyRoot() {
  auto window = ui::Application::shared().keyWindow();
  return window ? window->rootViewController() : nullptr;
}

// The account, or nullopt when it is empty once its spaces are gone.
std::optional<std::string> accountOf(const CommandCall& call) {
  // Spaces are removed only for the emptiness test. "  " is refused, while "a b" is returned with
  // its space.
  auto account = call.textForm("account").value_or("");
  std::string bare = account;
  bare.erase(std::remove(bare.begin(), bare.end(), ' '), bare.end());
  if (bare.empty()) return std::nullopt;
  return account;
}

// Presents the capture screen; its completion gets the last best image and
// the frame.
void capture(
    std::function<void(const fnd::Value& result, const std::string& best, const ui::ImagePtr& image)> then) {
  // With no root controller `then` never runs, so the page gets no reply.
  auto root = keyRoot();
  if (!root) return;
  auto screen = std::make_shared<DetectionViewController>();
  screen->completion = [then = std::move(then)](const fnd::Value& result, const ui::ImagePtr& image) {
    // A result without a non-empty "bestImage" array ends the command silently. Otherwise the last
    // entry is used.
    const fnd::Value* best = fnd::member(result, "bestImage");
    if (!best || !best->is_array() || best->empty()) return;
    then(result, fnd::textOrEmpty(&best->back()), image);
  };
  root->presentViewController(screen, true);
}

fnd::Value replyObject(const std::optional<fnd::HttpError>& error, const std::string& data) {
  // A failed request leaves both fields absent.
  if (error) return fnd::Value::object();
  // Text that is not JSON, or is JSON but no object, becomes an empty object, just like a failed
  // request. It therefore counts as no success and is reported as "(null),(null)".
  auto reply = fnd::parseJson(data);
  return reply && reply->is_object() ? *reply : fnd::Value::object();
}

std::string codeAndMessage(const fnd::Value& reply) {
  return FaceCommands::describe(fnd::member(reply, "error_code")) + "," +
         FaceCommands::describe(fnd::member(reply, "error_msg"));
}

// The cloud's code reads as a number whether it comes as one or as text
// ("0"); a text without digits is no code at all, so no success.
bool succeeded(const fnd::Value& reply) {
  const fnd::Value* code = fnd::member(reply, "error_code");
  // A missing code is no success, which is how the empty object of a failed request is turned
  // down.
  if (!code || fnd::integerValue(code) != 0) return false;
  if (code->is_number()) return true;
  if (!code->is_string()) return false;
  const std::string& text = code->get_ref<const std::string&>();
  // Skips blanks and signs to reach the first real character. "0" and " +0" are accepted, "abc"
  // stops at "a" and is refused, and an empty text finds nothing.
  auto digit = text.find_first_not_of(" \t\n\r+-");
  return digit != std::string::npos && text[digit] == '0';
}

}  // namespace

// Text is returned without the quotes dump() would add, and other values as JSON, so the number 7
// and the text "7" both give "7". A missing or null value gives "(null)".
std::string FaceCommands::describe(const fnd::Value* value) {
  if (!value || value->is_null()) return "(null)";
  if (value->is_string()) return value->get<std::string>();
  return value->dump();
}

void FaceCommands::FaceRegister(const CommandCall& call) {
  // Checked before the capture, so an empty account ends the command without opening the camera
  // screen.
  auto account = accountOf(call);
  if (!account) return;
  capture([call, account = *account](const fnd::Value&, const std::string& best, const ui::ImagePtr& image) {
    gotoRegister(call, best, image, account);
  });
}

void FaceCommands::FaceDetectLogin(const CommandCall& call) {
  // The search takes the best image only; the camera or cropped image goes
  // nowhere.
  capture([call](const fnd::Value&, const std::string& best, const ui::ImagePtr&) { identify(call, best); });
}

void FaceCommands::FaceAccountVerify(const CommandCall& call) {
  auto account = accountOf(call);
  if (!account) return;
  capture([call, account = *account](const fnd::Value&, const std::string& best, const ui::ImagePtr&) {
    gotosearchFace(call, best, account);
  });
}

void FaceCommands::FaceLiveness(const CommandCall& call) {
  auto root = keyRoot();
  if (!root) return;
  auto screen = std::make_shared<LivenessViewController>();
  auto& config = LivingConfigModel::sharedInstance();
  // The actions, their order and their number are taken from the shared configuration when the
  // command runs, so changes to it must come earlier.
  screen->livenesswithList(config.liveActionArray, config.isByOrder, config.numOfLiveness);
  auto navigation = std::make_shared<ui::NavigationController>(screen);
  navigation->setNavigationBarHidden(true);
  root->presentViewController(navigation, true);
  screen->mysecondblock = [call](const std::string& code, const std::string& message) {
    call.reply(code + "," + message);
  };
}

void FaceCommands::gotoRegister(const CommandCall& call, const std::string& image,
                                const ui::ImagePtr& originImage, const std::string& account) {
  NetAccessModel::sharedInstance().registerFaceWithImageBaseString(
      image, account,
      [call, originImage, account](const std::optional<fnd::HttpError>& error, const std::string& data) {
        fnd::Value reply = replyObject(error, data);
        if (!succeeded(reply)) {
          call.reply(codeAndMessage(reply));
          return;
        }
        // A code of 0 gives "0,注册完毕!". The reply goes out before the image is written, so a failed
        // write does not change what the page hears.
        call.reply(describe(fnd::member(reply, "error_code")) + ",注册完毕!");
        // An account that is no plain file name is registered, not kept.
        if (originImage) (void)ImageIOSave::writeImage(*originImage, account);
      });
}

// Builds the reply of both searches. It returns nullopt only for a successful search with no users
// while silentWithoutMatch is set; the other outcomes give a text.
std::optional<std::string> FaceCommands::searchReply(const std::optional<fnd::HttpError>& error,
                                                     const std::string& data, bool silentWithoutMatch) {
  fnd::Value reply = replyObject(error, data);
  if (error || !succeeded(reply)) return codeAndMessage(reply);
  const fnd::Value* result = fnd::member(reply, "result");
  const fnd::Value* users = result ? fnd::member(*result, "user_list") : nullptr;
  bool found = users && users->is_array() && !users->empty();
  if (!found && silentWithoutMatch) return std::nullopt;
  // error_code 0 only says the search ran: the match must score above 80.
  const fnd::Value* score = found ? fnd::member((*users)[0], "score") : nullptr;
  // Only the first user counts. A missing user or score reads as 0, so an empty list that is not
  // silenced ends in "(0.0)".
  double value = score ? fnd::floatValue(score) : 0;
  // The limit itself fails: a score of 80 gives "-1,识别失败，请重试(80.0)", while 80.5 returns the
  // service's own code and message.
  if (score && value > 80) return codeAndMessage(reply);
  // Never the process's locale: GTK may have set a comma one.
  return "-1,识别失败，请重试(" + fnd::formatFixed(value, 1) + ")";
}

// Searches without an account. When nobody matches, the page hears nothing, but a failed request
// or a low score is still reported.
void FaceCommands::identify(const CommandCall& call, const std::string& image) {
  NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
      image, std::nullopt, [call](const std::optional<fnd::HttpError>& error, const std::string& data) {
        if (auto text = searchReply(error, data, true)) call.reply(*text);
      });
}

// Searches for the given account. Passing false means the page gets a text for each answer,
// including an empty user list.
void FaceCommands::gotosearchFace(const CommandCall& call, const std::string& image,
                                  const std::string& account) {
  NetAccessModel::sharedInstance().searchFaceWithImageBaseString(
      image, account, [call](const std::optional<fnd::HttpError>& error, const std::string& data) {
        if (auto text = searchReply(error, data, false)) call.reply(*text);
      });
}

}  // namespace qvb
