// qvb-app's scripted WeChat, Weibo and QQ: a request leaves, the app's
// return address comes back, and only that address brings the answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PeerApps.h"
#include "support/sdk/FakeClients.h"

namespace qvb::test {
namespace {

using sdk::PeerAnswer;

// Checks the clients that app::returningWeChat, returningWeibo and returningQQ wrap around
// scripted ones. A request puts the scripted answer's return address into the fixture's list
// through the come-back callback, and the delegate hears nothing yet. The test then hands that
// address to the client's URL handler, which delivers the answer. One delegate type listens for
// all three apps and writes each answer as a line of text, so a single list shows both content and
// order.
struct Heard : sdk::WeChatDelegate, sdk::WeiboDelegate, sdk::QQDelegate {
  void onResp(const sdk::WeChatResponse& r) override { events.push_back("wechat " + r.code + " " + r.state); }
  void didReceiveWeiboResponse(const sdk::WeiboResponse& r) override {
    events.push_back("weibo " + std::to_string(r.statusCode) + " " + r.accessToken);
  }
  void tencentDidLogin() override { events.push_back("qq login"); }
  void onResp(const std::string& result) override { events.push_back("qq share " + result); }
  std::vector<std::string> events;
};

struct PeerApps : ::testing::Test {
  // The lambda may name a member declared further down because it runs only when a test's client
  // calls it, after the whole fixture is built.
  app::ComeBack comeBack = [this](std::string url) { back.push_back(std::move(url)); };
  sdk::Record record = sdk::recordTo(std::make_shared<sdk::CallLog>());
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::vector<std::string> back;
};

TEST_F(PeerApps, WeChatComesBackThroughItsAppIdsSchemeAndOnlyWhenItAnswers) {
  auto scripted = std::make_shared<sdk::ScriptedWeChatClient>(record);
  scripted->script().set("login", PeerAnswer::success({{"code", "C1"}}));
  scripted->script().set("share", PeerAnswer());  // never answered
  auto weChat = app::returningWeChat(scripted, {}, comeBack);
  weChat->registerApp("wxabc", "");
  weChat->sendMessage({}, heard);
  // The state holds a space to test escaping: it leaves as "s%201" in the address and must come
  // back as "s 1" in the response.
  weChat->sendAuthReq("snsapi_userinfo", "s 1", heard);
  // One address for two requests: the share sent first has no answer, so it never comes back.
  ASSERT_EQ(back, std::vector<std::string>{"wxabc://oauth?state=s%201"});
  EXPECT_TRUE(heard->events.empty());
  EXPECT_TRUE(sdk::urlHandling<sdk::WeChatURLHandling>(weChat)->handleOpenURL(back[0], heard));
  EXPECT_EQ(heard->events, std::vector<std::string>{"wechat C1 s 1"});
}

TEST_F(PeerApps, WeiboAndQQComeBackThroughTheirOwnSchemes) {
  auto weiboScript = std::make_shared<sdk::ScriptedWeiboClient>(record);
  weiboScript->script().set("login", PeerAnswer::success({{"accessToken", "T"}}));
  auto weibo = app::returningWeibo(weiboScript, {}, comeBack);
  weibo->registerApp("123");
  weibo->sendAuthorizeRequest("https://r.example/", "all", heard);

  auto qqScript = std::make_shared<sdk::ScriptedQQClient>(record);
  qqScript->script().set("share", PeerAnswer::success());
  qqScript->script().set("login", PeerAnswer::success({{"accessToken", "QT"}, {"openid", "O"}}));
  auto qq = app::returningQQ(qqScript, {}, comeBack, [] { return "42"; });
  // A share before any login returns to the bundle's QQ id.
  qq->sendMessage({"https://s.example/", "t", "d", {}, false}, heard);
  qq->authorize("42", {"get_user_info"}, heard);

  ASSERT_EQ(back, (std::vector<std::string>{"wb123://response", "tencent42://response_from_qq",
                                            "tencent42://login"}));
  EXPECT_TRUE(heard->events.empty());
  EXPECT_TRUE(sdk::urlHandling<sdk::WeiboURLHandling>(weibo)->handleOpenURL(back[0], heard));
  // Both QQ addresses use the scheme tencent42, so each goes to its own handler: the share answer
  // needs the delegate passed in, while the login answer reaches the one given to authorize.
  EXPECT_TRUE(sdk::urlHandling<sdk::QQURLHandling>(qq)->handleOpenURL(back[1], heard));
  EXPECT_TRUE(sdk::urlHandling<sdk::QQURLHandling>(qq)->loginHandleOpenURL(back[2]));
  EXPECT_EQ(heard->events, (std::vector<std::string>{"weibo 0 T", "qq share 0", "qq login"}));
  EXPECT_EQ(qq->accessToken(), "QT");
}

}  // namespace
}  // namespace qvb::test
