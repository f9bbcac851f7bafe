#include "services/face/NetAccessModel.h"

#include "foundation/Log.h"
#include "shell/AppContext.h"
#include "shell/DataRequest.h"

namespace qvb {

NetAccessModel& NetAccessModel::sharedInstance() { return AppContext::current().shared<NetAccessModel>(); }

void NetAccessModel::getAccessTokenWithAK(const std::string& ak, const std::string& sk) {
  fnd::Value fields = {{"grant_type", "client_credentials"}, {"client_id", ak}, {"client_secret", sk}};
  std::string url = ctx_.settings().faceCloudHost + "/oauth/2.0/token";
  // The model is process-wide and lives as long as the context that answers.
  DataRequest().PostForUrl(
      url, fields,
      [this](const DataRequest::Handle&, const fnd::Value& reply) {
        auto token = fnd::textValue(fnd::member(reply, "access_token"));
        if (!token || token->empty()) {
          fnd::log("face cloud token: no access_token in the reply");
          return;
        }
        accessToken_ = std::move(token);
      },
      [](const DataRequest::Handle&, const fnd::HttpError& error) {
        fnd::log("face cloud token failed: " + error.domain + " " + std::to_string(error.code) + " " +
                 error.message);
      });
}

}  // namespace qvb
