#pragma once
// The face family: register a face under an account, log in by face, verify
// an account's face, check liveness. A capture screen takes the face; the
// face cloud answers; the page gets "code,message".

#include <optional>
#include <string>

#include "bridge/BridgeCommands.h"
#include "foundation/HttpClient.h"
#include "ui/Image.h"

namespace qvb {

class FaceCommands {
 public:
  FaceCommands() = delete;

  static void FaceRegister(const CommandCall& call);
  static void FaceDetectLogin(const CommandCall& call);
  static void FaceAccountVerify(const CommandCall& call);
  static void FaceLiveness(const CommandCall& call);

  // Registers the best image under the account; a success keeps the camera
  // image in Caches under the account's name.
  static void gotoRegister(const CommandCall& call, const std::string& image, const ui::ImagePtr& originImage,
                           const std::string& account);
  // Searches the whole group.
  static void identify(const CommandCall& call, const std::string& image);
  // Searches under the account.
  static void gotosearchFace(const CommandCall& call, const std::string& image, const std::string& account);

  // "code,message" of a search reply: the cloud's own when its first match
  // scores above 80, else "-1,识别失败，请重试(score)"; nullopt when a group
  // search found nobody.
  static std::optional<std::string> searchReply(const std::optional<fnd::HttpError>& error,
                                                const std::string& data, bool silentWithoutMatch);
  // The reply value as text, "(null)" when missing.
  static std::string describe(const fnd::Value* value);
};

}  // namespace qvb
