// The face cloud client against a server on 127.0.0.1: the token as a form,
// the face requests as JSON with the token in the address, replies of the
// wrong kind as errors, nothing secret in the log.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

#include "foundation/HttpClient.h"
#include "launch/AppDelegate.h"
#include "services/face/NetAccessModel.h"
#include "shell/StringCategories.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"

using namespace qvb;

namespace {

// One catch-all handler stores the path, token, content type and body of each POST in four
// parallel vectors, and replies with whatever `reply` and `replyType` hold. A test sends through
// the model and then reads back(), which is the newest request.
class NetAccessModelTest : public ::testing::Test {
 protected:
  // The configuration goes into the shared app delegate before a test touches the model. A derived
  // fixture passes its own value to change the group id.
  explicit NetAccessModelTest(fnd::Value config = {{"baidu_face_group_id", "shop-faces"}}) {
    AppDelegate::shared().setPlistDic(std::move(config));
    // The pattern matches every path, so a request to a wrong address is still recorded and fails
    // on its path. The handler runs on a server thread, hence the lock.
    server.server().Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      paths.push_back(req.path);
      tokens.push_back(req.get_param_value("access_token"));
      types.push_back(req.get_header_value("Content-Type"));
      bodies.push_back(req.body);
      res.set_content(reply, replyType);
    });
    server.start();
    tc.ctx().settings().faceCloudHost = server.url("");
  }
  // Sends and waits for the answer.
  std::pair<std::optional<fnd::HttpError>, std::string> send(
      const std::function<void(NetAccessModel::Completion)>& request) {
    // The outer optional says whether an answer came, the inner one whether it was an error. A
    // success without an error therefore still ends the wait.
    std::optional<std::pair<std::optional<fnd::HttpError>, std::string>> answer;
    request([&](const std::optional<fnd::HttpError>& error, const std::string& data) {
      answer.emplace(error, data);
    });
    EXPECT_TRUE(tc.loop().waitUntil([&] { return answer.has_value(); }, 20));
    // After a timeout the expectation above has already failed; the empty pair lets the test go on
    // without reading an empty optional.
    return answer.value_or(std::make_pair(std::nullopt, std::string()));
  }
  // Needs at least one recorded request, since back() on an empty vector is undefined. A body that
  // is not JSON gives an empty value.
  fnd::Value lastBody() {
    std::lock_guard lock(mutex);
    return fnd::parseJson(bodies.back()).value_or(fnd::Value());
  }

  test::TestContext tc;
  test::LogCapture log{test::LogCapture::Log};
  std::mutex mutex;
  std::vector<std::string> paths, tokens, types, bodies;
  // One reply serves both kinds of request: the token request takes access_token from it, and the
  // face requests hand it on as it is.
  std::string reply = R"({"access_token":"tok-7","error_code":0,"error_msg":"SUCCESS"})";
  std::string replyType = "application/json";
  // Declared last, so it is destroyed before the mutex, vectors and reply texts its handler uses.
  test::LocalHttpServer server;
};

TEST_F(NetAccessModelTest, TheTokenGoesAsAFormAndTheFaceRequestsAsJsonWithTheTokenInTheAddress) {
  auto& model = NetAccessModel::sharedInstance();
  model.getAccessTokenWithAK("ak-1", "secret-sk");
  // The token call takes no completion, so the test polls the model. The token must be there
  // before a face request is sent, because it goes into that request's address.
  ASSERT_TRUE(tc.loop().waitUntil([&] { return model.accessToken().has_value(); }, 20));
  EXPECT_EQ(*model.accessToken(), "tok-7");
  EXPECT_EQ(types.back(), "application/x-www-form-urlencoded");
  EXPECT_NE(bodies.back().find("client_secret=secret-sk"), std::string::npos);

  auto [error, data] = send([&](auto done) { model.registerFaceWithImageBaseString("QUJD", "alice", done); });
  EXPECT_FALSE(error);
  EXPECT_EQ(paths.back(), "/rest/2.0/face/v3/faceset/user/add");
  EXPECT_EQ(tokens.back(), "tok-7");
  EXPECT_EQ(types.back(), "application/json");
  // The user and the group go out as MD5 text, only user_info carries the plain name. Comparing
  // the whole body also catches a field too many.
  fnd::Value added = {{"user_id", md5String("alice")},
                      {"user_info", "alice"},
                      {"group_id", md5String("shop-faces")},
                      {"image_type", "BASE64"},
                      {"liveness_control", "NORMAL"},
                      {"quality_control", "NORMAL"},
                      {"image", "QUJD"}};
  EXPECT_EQ(lastBody(), added);
  // MD5 gives 16 bytes, written as two hex digits each: 32 characters.
  EXPECT_EQ(md5String("alice").size(), 32u);

  send([&](auto done) { model.searchFaceWithImageBaseString("QUJD", std::nullopt, done); });
  EXPECT_EQ(paths.back(), "/rest/2.0/face/v3/search");
  EXPECT_FALSE(lastBody().contains("user_id")) << "a group search names nobody";
  EXPECT_EQ(lastBody()["group_id_list"], md5String("shop-faces"));
  // With a name the search also carries the same hash that registration stored as user_id, so the
  // two can match.
  send([&](auto done) { model.searchFaceWithImageBaseString("QUJD", "alice", done); });
  EXPECT_EQ(lastBody()["user_id"], md5String("alice"));

  // The capture began with the fixture, so these lines cover the token request, the registration
  // and both searches.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("secret-sk"), std::string::npos) << line;
    EXPECT_EQ(line.find("tok-7"), std::string::npos) << line;
    EXPECT_EQ(line.find("QUJD"), std::string::npos) << line;
  }
}

// The body is the same in all three cases and only its declared type changes. A picture type is an
// error, the text types pass even with a charset behind them, and the body reaches the caller
// either way.
TEST_F(NetAccessModelTest, RepliesOfAnotherKindOrStatusAreErrorsThatKeepTheirBody) {
  auto& model = NetAccessModel::sharedInstance();
  struct Case {
    std::string type;
    std::optional<long> error;
  } cases[] = {
      {"image/png", fnd::UrlError::CannotDecodeContentData},
      {"text/html; charset=utf-8", std::nullopt},
      {"text/plain", std::nullopt},
  };
  for (const auto& c : cases) {
    replyType = c.type;
    auto [error, data] = send([&](auto done) { model.searchFaceWithImageBaseString("QUJD", "bob", done); });
    EXPECT_EQ(error ? std::optional<long>(error->code) : std::nullopt, c.error) << c.type;
    EXPECT_EQ(data, reply);
  }
}

class NetAccessModelWithoutGroupTest : public NetAccessModelTest {
 protected:
  // An empty object has no baidu_face_group_id, so the model finds no group.
  NetAccessModelWithoutGroupTest() : NetAccessModelTest(fnd::Value::object()) {}
};

TEST_F(NetAccessModelWithoutGroupTest, AFailedTokenRequestKeepsNoTokenAndAMissingGroupSendsEmptyText) {
  auto& model = NetAccessModel::sharedInstance();
  EXPECT_FALSE(model.groupID());
  replyType = "image/png";
  model.getAccessTokenWithAK("ak-1", "secret-sk");
  // A failed token request leaves the token empty as it was before, so the log line is the only
  // sign here that the answer has come.
  ASSERT_TRUE(tc.loop().waitUntil([&] { return log.contains("face cloud token failed"); }, 20));
  EXPECT_FALSE(model.accessToken());
  // Neither a missing token nor a missing group stops the request; it goes out with empty text in
  // their place.
  send([&](auto done) { model.searchFaceWithImageBaseString("QUJD", std::nullopt, done); });
  EXPECT_EQ(tokens.back(), "");
  EXPECT_EQ(lastBody()["group_id_list"], "");
}

}  // namespace
