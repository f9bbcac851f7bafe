// The face commands: a capture screen with a file camera and a scripted
// library, a face cloud on 127.0.0.1, and what the page is answered.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "bridge/BridgeFixture.h"
#include "bridge/FaceCommands.h"
#include "bridge/Replies.h"
#include "device/Devices.h"
#include "foundation/Files.h"
#include "services/face/FaceLibraryProvider.h"
#include "shell/StringCategories.h"
#include "support/LocalHttpServer.h"

namespace qvb::test {
namespace {

// Runs the face commands from the posted message to the answer in the page. The fixture writes a
// picture for the camera, installs a scripted face library, and points the face cloud's address at
// a local server that records each request and answers with the current reply. A test sets reply
// before its command, then calls pump, which moves the capture and the cloud's answer along.
// Replies and requests add up over a whole test, so later steps compare counts or look at the last
// entry.
class FaceCommandsTest : public ::testing::Test {
 protected:
  explicit FaceCommandsTest(fnd::Value config = {{"isFaceLiveness", "1"}}) : f(std::move(config)) {
    // A plain grey picture: 40 * 30 pixels of 4 bytes are 4800 bytes, each 150.
    auto png = ui::Image::fromRGBA(40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 150))->pngData();
    std::ofstream(dir / "face.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    f.tc.ctx().devices().camera = std::make_shared<dev::FileCamera>(std::vector{dir / "face.png"});
    // The provider is shared by the whole process, so every test installs a new library in place
    // of the one before.
    auto& provider = FaceLibraryProvider::shared();
    provider.install(
        std::make_shared<sdk::ScriptedFaceLibrary>(provider.clock(), std::vector{6, 0}, std::vector{21, 0}));
    server.server().Post(R"(/rest/2\.0/face/v3/.*)",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           // The handler runs on the server's thread while the test reads the
                           // list, so appending takes the lock.
                           std::lock_guard lock(mutex);
                           requests.push_back(req.path + " " + req.body);
                           res.set_content(reply, "application/json");
                         });
    server.start();
    f.tc.ctx().settings().faceCloudHost = server.url("");
  }
  void command(const std::string& name, fnd::Value body) {
    body["methodName"] = name;
    body["callbackMethod"] = "cb";
    f.post("local_tarvex_obj", std::move(body));
  }
  // Picks the calls of cb out of all scripts evaluated so far, so the result grows with each
  // answer and is not emptied by reading.
  std::vector<std::string> replies() {
    std::vector<std::string> calls;
    for (const auto& script : f.page->evaluatedScripts())
      if (script.rfind("cb(", 0) == 0) calls.push_back(script);
    return repliesTo(calls, "cb");
  }
  // Frames, answers, the flash and the cloud, until `done` or 20 virtual s.
  bool pump(const std::function<bool()>& done) {
    // 200 rounds of 0.1 make the 20 virtual seconds. The short wait in each round lets the
    // server's answer arrive, which moving the clock alone would not do.
    for (int i = 0; i < 200; ++i) {
      f.tc.loop().advance(0.1);
      if (f.tc.loop().waitUntil(done, 0.02)) return true;
    }
    return done();
  }
  std::size_t requestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }

  BridgeFixture f;
  TempDir dir;
  std::mutex mutex;
  std::vector<std::string> requests;
  std::string reply = R"({"error_code":0,"error_msg":"SUCCESS"})";
  LocalHttpServer server;
};

TEST_F(FaceCommandsTest, ARegistrationAnswersAndKeepsThePictureUnderThePlainAccountName) {
  command("FaceRegister", {{"account", "alice"}});
  ASSERT_TRUE(pump([&] { return !replies().empty(); }));
  EXPECT_EQ(replies(), std::vector<std::string>{"0,注册完毕!"});
  auto saved = fnd::readFile(f.tc.ctx().sandbox().caches() / "alice");
  ASSERT_TRUE(saved);
  // The camera's file is a PNG, so these first two bytes show that the picture was encoded anew
  // before it was kept.
  EXPECT_EQ(saved->substr(0, 2), "\xFF\xD8") << "a JPEG";
  // The cloud gets the MD5 of the account, while the file in the caches carries the plain name.
  EXPECT_NE(requests.back().find(md5String("alice")), std::string::npos);

  command("FaceRegister", {{"account", "a/b"}});
  ASSERT_TRUE(pump([&] { return replies().size() == 2; }));
  // The registration is still answered, but the slash in the account makes no folder "a" in the
  // caches.
  EXPECT_FALSE(std::filesystem::exists(f.tc.ctx().sandbox().caches() / "a"));

  reply = R"({"error_code":"0","error_msg":"SUCCESS"})";
  command("FaceRegister", {{"account", "carol"}});
  ASSERT_TRUE(pump([&] { return replies().size() == 3; }));
  EXPECT_EQ(replies().back(), "0,注册完毕!");
  EXPECT_TRUE(std::filesystem::exists(f.tc.ctx().sandbox().caches() / "carol"));

  // A refusal by the cloud reaches the page as its own code and message, joined by a comma.
  reply = R"({"error_code":223105,"error_msg":"face is already exist"})";
  command("FaceRegister", {{"account", "alice"}});
  ASSERT_TRUE(pump([&] { return replies().size() == 4; }));
  EXPECT_EQ(replies().back(), "223105,face is already exist");
}

TEST_F(FaceCommandsTest, ABlankAccountDoesNothing) {
  command("FaceRegister", {{"account", "  "}});
  command("FaceAccountVerify", {{"account", ""}});
  EXPECT_FALSE(f.root->presentedViewController());
  EXPECT_TRUE(f.newScripts().empty());
}

TEST_F(FaceCommandsTest, SearchesAnswerOnlyAMatchAboveEighty) {
  // An answer of nullopt means that the page must hear nothing. The limit itself is no match: 80
  // fails and 80.01 passes. A user without a score counts as 0.0, and an empty user list silences
  // only FaceDetectLogin.
  struct Case {
    std::string command, reply;
    std::optional<std::string> answer;
  } cases[] = {
      {"FaceDetectLogin", R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{"score":80}]}})",
       "-1,识别失败，请重试(80.0)"},
      {"FaceDetectLogin",
       R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{"score":80.01}]}})", "0,SUCCESS"},
      {"FaceAccountVerify", R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[{}]}})",
       "-1,识别失败，请重试(0.0)"},
      {"FaceAccountVerify", R"({"error_code":222207,"error_msg":"match user is not found"})",
       "222207,match user is not found"},
      {"FaceAccountVerify", "not json", "(null),(null)"},
      {"FaceDetectLogin", R"({"error_code":0,"error_msg":"SUCCESS","result":{"user_list":[]}})",
       std::nullopt},
      // The code as text is read as the number it holds.
      {"FaceDetectLogin", R"({"error_code":"0","error_msg":"SUCCESS","result":{"user_list":[{"score":10}]}})",
       "-1,识别失败，请重试(10.0)"},
      {"FaceAccountVerify",
       R"({"error_code":"0","error_msg":"SUCCESS","result":{"user_list":[{"score":"95.5"}]}})", "0,SUCCESS"},
      {"FaceAccountVerify", R"({"error_code":"0","error_msg":"SUCCESS","result":{"user_list":[]}})",
       "-1,识别失败，请重试(0.0)"},
      {"FaceAccountVerify", R"({"error_code":"none","error_msg":"SUCCESS","result":{"user_list":[{}]}})",
       "none,SUCCESS"},
  };
  for (const auto& c : cases) {
    reply = c.reply;
    // Both counts are taken before the command, since neither list is cleared between cases.
    auto before = replies().size();
    auto sent = requestCount();
    command(c.command, {{"account", "bob"}});
    // Waits for the screen to go as well, so the next case starts with nothing presented.
    ASSERT_TRUE(pump([&] { return requestCount() > sent && !f.root->presentedViewController(); })) << c.reply;
    // The result is left unchecked on purpose: in the silent case this runs its full time, and the
    // checks below decide.
    pump([&] { return replies().size() > before; });
    if (c.answer) {
      ASSERT_EQ(replies().size(), before + 1) << c.reply;
      EXPECT_EQ(replies().back(), *c.answer);
    } else {
      EXPECT_EQ(replies().size(), before) << "a login without a match stays silent";
    }
  }
  std::lock_guard lock(mutex);
  // Each case sends one request, so index 0 is the first FaceDetectLogin and index 2 the first
  // FaceAccountVerify.
  EXPECT_EQ(requests[0].find("user_id"), std::string::npos) << "the login searches the whole group";
  EXPECT_NE(requests[2].find(md5String("bob")), std::string::npos);
}

// Hands the fixture an empty configuration, so isFaceLiveness is missing instead of "1".
class FaceCommandsWithoutSwitchTest : public FaceCommandsTest {
 protected:
  FaceCommandsWithoutSwitchTest() : FaceCommandsTest(fnd::Value::object()) {}
};

TEST_F(FaceCommandsWithoutSwitchTest, LivenessAnswersTheScreensResultWithoutTheSwitch) {
  command("FaceLiveness", fnd::Value::object());
  ASSERT_TRUE(pump([&] { return !replies().empty(); }));
  EXPECT_EQ(replies(), std::vector<std::string>{"0,检测成功"});
}

}  // namespace
}  // namespace qvb::test
