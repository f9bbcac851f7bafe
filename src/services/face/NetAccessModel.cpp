/*
 * Builds the face cloud requests and passes them to NetManager. getAccessTokenWithAK has to
 * succeed first, since registering and searching put the stored token into their address. Both
 * also name the face group, whose hashed id is worked out once in the constructor, and both go out
 * through sendFace.
 */
#include "services/face/NetAccessModel.h"

#include <chrono>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Log.h"
#include "shell/StringCategories.h"

namespace qvb {

NetAccessModel::NetAccessModel(AppContext& ctx) : ctx_(ctx) {
  // Without a configured group the id stays unset, and requests carry an empty group text.
  if (auto group = fnd::textValue(config("baidu_face_group_id"))) groupID_ = md5String(*group);
}

NetAccessModel& NetAccessModel::sharedInstance() { return AppContext::current().shared<NetAccessModel>(); }

void NetAccessModel::getAccessTokenWithAK(const std::string& ak, const std::string& sk) {
  fnd::Value fields = {{"grant_type", "client_credentials"}, {"client_id", ak}, {"client_secret", sk}};
  // A steady clock, so that a change of the system time can't distort the measured duration.
  auto started = std::chrono::steady_clock::now();
  // The model is process-wide and lives as long as the context that answers.
  NetManager::sharedInstance().postDataWithPath(
      ctx_.settings().faceCloudHost + "/oauth/2.0/token", fields,
      [this, started](const std::optional<fnd::HttpError>& error, const std::string& data) {
        // A failed request returns before the token is touched, so an earlier one stays in use.
        if (error) {
          fnd::log("face cloud token failed: " + error->domain + " " + std::to_string(error->code) + " " +
                   error->message);
          return;
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        fnd::log("face cloud token took " + std::to_string(took.count()) + " s");
        auto reply = fnd::parseJson(data);
        // Unlike a failed request, a reply that can't be parsed or lacks the field clears the
        // earlier token.
        accessToken_ = reply ? fnd::textValue(fnd::member(*reply, "access_token")) : std::nullopt;
        if (!accessToken_) fnd::log("face cloud token: no access_token in the reply");
      });
}

// The token goes last, after the path. Without one the query is still added with an empty value,
// and the request is sent all the same.
std::string NetAccessModel::faceAddress(const std::string& path) const {
  return ctx_.settings().faceCloudHost + path + "?access_token=" + accessToken_.value_or("");
}

void NetAccessModel::sendFace(const std::string& path, const fnd::Value& body, const Completion& completion) {
  // The address carries the token, the body a face: neither is logged.
  fnd::log("face cloud " + path + " (" + std::to_string(fnd::textOrEmpty(fnd::member(body, "image")).size()) +
           " bytes of image)");
  NetManager::sharedInstance().postDataWithPath(faceAddress(path), body, completion);
}

void NetAccessModel::registerFaceWithImageBaseString(const std::string& image, const std::string& userName,
                                                     const Completion& completion) {
  // The id is the hash of the name, so the same name gives the same id. The plain name travels in
  // user_info, the field the sign-in screen reads back from a match.
  fnd::Value body = {{"user_id", md5String(userName)},
                     {"user_info", userName},
                     {"group_id", groupID_.value_or("")},
                     {"image_type", "BASE64"},
                     {"liveness_control", "NORMAL"},
                     {"quality_control", "NORMAL"},
                     {"image", image}};
  sendFace("/rest/2.0/face/v3/faceset/user/add", body, completion);
}

void NetAccessModel::searchFaceWithImageBaseString(const std::string& image,
                                                   const std::optional<std::string>& userName,
                                                   const Completion& completion) {
  fnd::Value body = {{"image", image},
                     {"image_type", "BASE64"},
                     {"liveness_control", "NORMAL"},
                     {"quality_control", "NORMAL"},
                     {"group_id_list", groupID_.value_or("")}};
  // Must hash the name just as registration does, or the id would not match the registered user.
  // Without a name the field is left out and the search isn't tied to one user.
  if (userName) body["user_id"] = md5String(*userName);
  sendFace("/rest/2.0/face/v3/search", body, completion);
}

}  // namespace qvb
