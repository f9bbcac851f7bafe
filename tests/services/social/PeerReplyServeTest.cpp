// QQ's "/oauth2.0/me" answers as the demo plays them: qvb-serve --answers
// sends the JSONP text the real server sends, the app's HTTP client fetches
// it, and the reader takes the object inside the call.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "foundation/Files.h"
#include "foundation/HttpClient.h"
#include "services/login/PeerReply.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

extern char** environ;

namespace qvb::test {
namespace {

// qvb-serve with `answers` on a free port while it lives; ready() once it
// said it serves.
class AnsweringServe {
 public:
  AnsweringServe(const TempDir& dir, const std::string& answers) {
    {
      LocalHttpServer probe;
      probe.start();
      port_ = probe.port();
    }
    const std::string answersFile = (dir / "answers.json").string();
    if (!fnd::writeFileAtomic(answersFile, answers).ok()) return;
    std::vector<std::string> args = {(binaryDir() / "tools" / "qvb-serve" / "qvb-serve").string(),
                                     "--answers", answersFile, dir.path().string(), std::to_string(port_)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Its first line comes once it listens; the end of the pipe, if it fails.
    std::string said;
    char c = 0;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && said.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 &&
           read(fds[0], &c, 1) == 1)
      said += c;
    close(fds[0]);
    ready_ = said.rfind("serving ", 0) == 0;
  }
  ~AnsweringServe() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int port_ = 0;
  pid_t pid_ = 0;
  bool ready_ = false;
};

// The body of a GET through the app's HTTP client; nullopt for a failure or
// a status other than 200.
std::optional<std::string> fetch(TestContext& tc, const std::string& url) {
  std::optional<fnd::HttpResult> got;
  tc.ctx().httpClient().send(PeerReply::get(url), [&](auto, const fnd::HttpResult& r) { got = r; });
  if (!tc.loop().waitUntil([&] { return got.has_value(); })) return std::nullopt;
  if (!got->ok() || got->response->status != 200) return std::nullopt;
  return got->response->body;
}

TEST(PeerReplyServe, QvbServesTheJsonpTextAsItIsAndTheReaderTakesItsObject) {
  struct Case {
    const char* name;
    const char* body;  // as the answers file gives it
  };
  const Case cases[] = {
      {"the real server's form", "callback( {\"client_id\":\"1100001\",\"openid\":\"q-demo\"} );\n"},
      {"without blanks", "callback({\"client_id\":\"1100001\",\"openid\":\"q-demo\"});"},
      {"line breaks inside and after",
       "callback(\r\n{\"client_id\": \"1100001\",\r\n \"openid\": \"q-demo\"}\r\n);\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TestContext tc;
    AnsweringServe serve(dir, fnd::toJson(fnd::Value{{"/oauth2.0/me", c.body}}));
    ASSERT_TRUE(serve.ready());
    auto body = fetch(tc, serve.url("/oauth2.0/me?access_token=T&unionid=1"));
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, c.body);
    auto reply = PeerReply::jsonpObject(*body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(PeerReply::text(fnd::member(*reply, "openid")), "q-demo");
  }
}

}  // namespace
}  // namespace qvb::test
