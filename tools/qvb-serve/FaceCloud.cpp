/*
 * Answers the token, registration and search paths of a face service from a list in memory.
 * Registration appends a user, and search walks the same list for the best score, both under one
 * mutex because the server handles requests on several threads. Errors are told by `error_code` in
 * the JSON, with the HTTP status left alone.
 */
#include "FaceCloud.h"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qvb::serve {

namespace {

using Json = nlohmann::json;

struct Face {
  std::string userInfo;
  std::string image;
};

struct Faces {
  std::mutex mutex;
  // By user_id, in the order registered.
  std::vector<std::pair<std::string, Face>> users;
};

void answer(httplib::Response& res, const Json& reply) { res.set_content(reply.dump(), "application/json"); }

// A missing key and a value that is not a string both give "", so callers test only for emptiness.
std::string text(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void addFaceCloud(httplib::Server& server) {
  // Both handlers share ownership, so the list lives as long as they do. Each call makes a new
  // list: servers on two ports do not see each other's users.
  auto faces = std::make_shared<Faces>();
  server.Post("/oauth/2.0/token", [](const httplib::Request&, httplib::Response& res) {
    answer(res, {{"access_token", "local-face-token"}, {"expires_in", 2592000}});
  });
  server.Post(
      "/rest/2.0/face/v3/faceset/user/add", [faces](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions yields a discarded value for bad JSON, which then fails the
        // object test.
        Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || text(body, "user_id").empty() || text(body, "image").empty()) {
          answer(res, {{"error_code", 222001}, {"error_msg", "param[user_id] format error"}});
          return;
        }
        std::lock_guard lock(faces->mutex);
        // Registering a user again adds a second entry and replaces nothing.
        faces->users.emplace_back(text(body, "user_id"), Face{text(body, "user_info"), text(body, "image")});
        answer(res, {{"error_code", 0}, {"error_msg", "SUCCESS"}, {"result", {{"face_token", "local"}}}});
      });
  server.Post("/rest/2.0/face/v3/search", [faces](const httplib::Request& req, httplib::Response& res) {
    Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
      answer(res, {{"error_code", 222001}, {"error_msg", "param format error"}});
      return;
    }
    std::string user = text(body, "user_id"), image = text(body, "image");
    std::lock_guard lock(faces->mutex);
    const std::pair<std::string, Face>* best = nullptr;
    double score = 0;
    for (const auto& entry : faces->users) {
      if (!user.empty() && entry.first != user) continue;
      double s = entry.second.image == image ? 98 : 35;
      // Only a higher score replaces the best, so scores 35, 98, 98 pick the second entry.
      if (!best || s > score) best = &entry, score = s;
    }
    if (!best) {
      answer(res, {{"error_code", 222207}, {"error_msg", "match user is not found"}});
      return;
    }
    Json match = {{"user_id", best->first}, {"user_info", best->second.userInfo}, {"score", score}};
    answer(res,
           {{"error_code", 0}, {"error_msg", "SUCCESS"}, {"result", {{"user_list", Json::array({match})}}}});
  });
}

}  // namespace qvb::serve
