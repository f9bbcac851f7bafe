#pragma once
// The face cloud client: holds the access token fetched at start-up and sends
// the face registrations and searches of the app's face group. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "services/face/NetManager.h"

namespace qvb {

class AppContext;

class NetAccessModel {
 public:
  using Completion = NetManager::Completion;

  // Reads the face group from the configuration.
  explicit NetAccessModel(AppContext& ctx);
  static NetAccessModel& sharedInstance();

  // POSTs the client credentials to the face cloud's "/oauth/2.0/token" and
  // keeps the reply's "access_token". A failure is only logged and keeps
  // the token there was; neither the secret nor the token reaches the log.
  void getAccessTokenWithAK(const std::string& ak, const std::string& sk);

  // Registers a face (base64 text) under `userName` in the group.
  void registerFaceWithImageBaseString(const std::string& image, const std::string& userName,
                                       const Completion& completion);
  // Searches the group for the face, under `userName` when one is given.
  void searchFaceWithImageBaseString(const std::string& image, const std::optional<std::string>& userName,
                                     const Completion& completion);

  // The token of the last successful request; nullopt before one.
  const std::optional<std::string>& accessToken() const { return accessToken_; }
  // MD5 of "baidu_face_group_id"; nullopt when that is missing.
  const std::optional<std::string>& groupID() const { return groupID_; }

 private:
  // The address of a face path with the token as its query.
  std::string faceAddress(const std::string& path) const;
  void sendFace(const std::string& path, const fnd::Value& body, const Completion& completion);

  AppContext& ctx_;
  std::optional<std::string> accessToken_;
  std::optional<std::string> groupID_;
};

}  // namespace qvb
