#pragma once
// The face cloud client: holds the access token fetched at start-up for the
// later face requests. Main thread.

#include <optional>
#include <string>

namespace qvb {

class AppContext;

class NetAccessModel {
 public:
  explicit NetAccessModel(AppContext& ctx) : ctx_(ctx) {}
  static NetAccessModel& sharedInstance();

  // POSTs the client credentials to the face cloud's "/oauth/2.0/token" and
  // keeps the reply's "access_token". A failure is only logged and leaves no
  // token; the secret never reaches the log.
  void getAccessTokenWithAK(const std::string& ak, const std::string& sk);

  // The token of the last successful request; nullopt before one.
  const std::optional<std::string>& accessToken() const { return accessToken_; }

 private:
  AppContext& ctx_;
  std::optional<std::string> accessToken_;
};

}  // namespace qvb
