// The outside apps' answers come back through the addresses those apps hand
// the app: the scripted WeChat, Weibo and QQ apps, their return addresses
// down the open-URL chain to the login and share helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/PeerReturns.h"
#include "services/login/WXLoginAndShare.h"
#include "shell/AppDelegateLaunchFixture.h"

namespace qvb::test {
namespace {

using sdk::PeerAnswer;

// The two schemes matter to the cases below: "wxabc" turns up again as the app id in the WeChat
// registration line, and as the scheme of the addresses that bring the answers back.
fnd::Value socialInfo() {
  fnd::Value info = portraitInfo();
  info["CFBundleURLTypes"] = fnd::Value::array({
      {{"CFBundleURLName", "wxId"}, {"CFBundleURLSchemes", fnd::Value::array({"wxabc"})}},
      {{"CFBundleURLName", "weiboId"}, {"CFBundleURLSchemes", fnd::Value::array({"wb123"})}},
  });
  return info;
}

// Launched with a WeChat that answers only through its return address.
struct Returning {
  // The returning client wraps the scripted one and has to be in place before launch, so that
  // registration goes through it. Registration may come later than launch() itself, hence the wait
  // for its log line. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
  // constructor.
  Returning() : f(LaunchBundle({{{"isuniversalLink", "https://u.example/app/"}}}, socialInfo())) {
    auto& clients = f.ctx().clients();
    weChat = std::make_shared<sdk::ReturningWeChatClient>(
        std::dynamic_pointer_cast<sdk::ScriptedWeChatClient>(clients.weChat));
    clients.weChat = weChat;
    EXPECT_TRUE(f.launch());
    EXPECT_TRUE(f.loop().waitUntil([&] {
      return f.logHas("wechat register appId=wxabc universalLink=https://u.example/app/");
    })) << f.log().text();
  }
  std::shared_ptr<WXLoginAndShare> helper() { return WXLoginAndShare::loginAndShare(); }
  LaunchFixture f;
  std::shared_ptr<sdk::ReturningWeChatClient> weChat;
};

TEST(PeerReturns, AWeChatLoginReturnsThroughItsAddressToTheLoginHelper) {
  struct Case {
    const char* name;
    PeerAnswer answer;
    bool universal;
    std::string code;  // what the helper took; "" for a refused answer
  };
  const Case cases[] = {
      {"open url", PeerAnswer::success({{"code", "C1"}}), false, "C1"},
      {"universal link", PeerAnswer::success({{"code", "C2"}}), true, "C2"},
      {"another state", PeerAnswer::success({{"code", "C3"}, {"state", "forged"}}), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A launch per row keeps a code taken in one case from passing for the next one's.
    Returning r;
    r.weChat->scripted().script().set("login", c.answer);
    r.helper()->wxLoginWithScope("snsapi_userinfo", "s-1");
    r.f.loop().runUntilIdle();
    // The request left for WeChat; nothing came back yet.
    EXPECT_TRUE(r.f.logHas("wechat auth scope=snsapi_userinfo state=s-1")) << r.f.log().text();
    // The answer was scripted before the request, so an empty code after an idle loop shows that
    // the client is holding it back until an address arrives.
    EXPECT_EQ(r.helper()->wxCode, "");
    if (c.universal) {
      EXPECT_TRUE(r.f.app().continueUserActivity(
          {ui::UserActivity::kBrowsingWeb, "https://u.example/app/wxabc/oauth?code=x"}));
    } else {
      // The address carries code=x, yet the helper ends up with C1: the answer comes from the
      // script and the address merely releases it. In the "forged" row the address is still
      // handled, but the helper drops the code because the state differs from the s-1 it sent.
      EXPECT_TRUE(r.f.app().handleOpenURL("wxabc://oauth?code=x&state=s-1"));
    }
    r.f.loop().runUntilIdle();
    EXPECT_EQ(r.helper()->wxCode, c.code);
  }
}

TEST(PeerReturns, OtherAddressesPassWeChatBy) {
  Returning r;
  r.weChat->scripted().script().set("login", PeerAnswer::success({{"code", "C1"}}));
  r.helper()->wxLoginWithScope("snsapi_userinfo", "s-1");
  r.f.loop().runUntilIdle();
  // A foreign scheme and a foreign host are both reported as unhandled, and neither may use up the
  // waiting request.
  EXPECT_FALSE(r.f.app().handleOpenURL("wxother://oauth?code=x"));
  EXPECT_FALSE(r.f.app().continueUserActivity({ui::UserActivity::kBrowsingWeb, "https://shop.example/app/"}));
  r.f.loop().runUntilIdle();
  EXPECT_EQ(r.helper()->wxCode, "");
  // The request still waits, and is answered once.
  EXPECT_TRUE(r.f.app().handleOpenURL("WXABC://oauth"));
  // The upper-case scheme was accepted, so schemes are compared without regard to case.
  r.f.loop().runUntilIdle();
  EXPECT_EQ(r.helper()->wxCode, "C1");
  // Cleared so that a second delivery would show. The next address is still WeChat's and is
  // handled, but the request has already been answered, so the code stays empty.
  r.helper()->wxCode.clear();
  EXPECT_TRUE(r.f.app().handleOpenURL("wxabc://oauth"));
  r.f.loop().runUntilIdle();
  EXPECT_EQ(r.helper()->wxCode, "");
}

struct WeiboHeard : sdk::WeiboDelegate {
  // Keeps a copy of the response, so the checks can read it after the client's call has returned.
  void didReceiveWeiboResponse(const sdk::WeiboResponse& r) override { heard.push_back(r); }
  std::vector<sdk::WeiboResponse> heard;
};

// Goes through the client's states in order: not registered, registered with nothing waiting,
// login waiting, then share waiting. An address with the app's own scheme is handled even when
// nothing waits, but the delegate hears nothing then.
TEST(PeerReturns, WeiboAnswersTheWaitingRequestWhenItsKeysAddressComesBack) {
  auto log = std::make_shared<sdk::CallLog>();
  sdk::ReturningWeiboClient weibo(std::make_shared<sdk::ScriptedWeiboClient>(sdk::recordTo(log)));
  auto heard = std::make_shared<WeiboHeard>();
  weibo.scripted().script().set("login", PeerAnswer::success({{"accessToken", "T"}, {"userID", "U"}}));
  weibo.scripted().script().set("share", PeerAnswer::cancel());
  EXPECT_FALSE(weibo.handleOpenURL("wb123://response", heard));  // not registered yet
  weibo.registerApp("123");
  EXPECT_TRUE(weibo.handleOpenURL("wb123://response", heard));  // nothing waits
  weibo.sendAuthorizeRequest("https://r.example/", "all", heard);
  EXPECT_TRUE(heard->heard.empty());
  // wb1234 begins with wb123, so refusing it shows that the whole scheme is compared and not just
  // its start. The login request is still waiting for the next line.
  EXPECT_FALSE(weibo.handleOpenURL("wb1234://response", heard));
  EXPECT_TRUE(weibo.handleOpenURL("wb123://response", heard));
  weibo.sendMessage({"hi", {}, "", ""}, heard);
  EXPECT_TRUE(weibo.handleOpenURL("wb123://response", heard));
  // Two responses from four returns that carried the right scheme: the one before registration and
  // the one with nothing waiting added none. The size is asserted because the lines below index
  // the list.
  ASSERT_EQ(heard->heard.size(), 2u);
  EXPECT_EQ(heard->heard[0].type, sdk::WeiboResponse::Type::Authorize);
  EXPECT_EQ(heard->heard[0].statusCode, 0);
  EXPECT_EQ(heard->heard[0].accessToken, "T");
  EXPECT_EQ(heard->heard[1].type, sdk::WeiboResponse::Type::SendMessage);
  EXPECT_EQ(heard->heard[1].statusCode, -1);
  EXPECT_NE(log->text().find("weibo register appKey=123"), std::string::npos);
}

// Puts the three callbacks into one list, so a single comparison checks their order as well as
// their content.
struct QQHeard : sdk::QQDelegate {
  void tencentDidLogin() override { events.push_back("login"); }
  void tencentDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancel" : "fail"); }
  void onResp(const std::string& result) override { events.push_back("share " + result); }
  std::vector<std::string> events;
};

TEST(PeerReturns, QQsLoginAndApiObjectsEachTakeTheirOwnReturns) {
  auto log = std::make_shared<sdk::CallLog>();
  sdk::ReturningQQClient qq(std::make_shared<sdk::ScriptedQQClient>(sdk::recordTo(log)));
  auto heard = std::make_shared<QQHeard>();
  qq.scripted().script().set("login", PeerAnswer::success({{"accessToken", "QT"}, {"openid", "O"}}));
  qq.scripted().script().set("share", PeerAnswer::success());
  qq.authorize("42", {"get_user_info"}, heard);
  EXPECT_TRUE(heard->events.empty());
  // The token must stay empty until the login address returns, even though the answer is already
  // scripted.
  EXPECT_EQ(qq.accessToken(), "");
  EXPECT_FALSE(qq.loginCanHandleOpenURL("tencent43://login"));
  // Login refuses the share address by its host part, though the scheme is the right one.
  EXPECT_FALSE(qq.loginHandleOpenURL("tencent42://share"));
  EXPECT_TRUE(qq.loginHandleOpenURL("tencent42://login?x=1"));
  EXPECT_FALSE(qq.loginHandleOpenURL("tencent42://login"));  // answered already
  // The "can handle" question looks at the address alone and stays true after the answer, while
  // loginHandleOpenURL also needs a request that is still waiting.
  EXPECT_TRUE(qq.loginCanHandleOpenURL("tencent42://login"));
  EXPECT_EQ(qq.accessToken(), "QT");
  EXPECT_EQ(qq.openId(), "O");
  // The counterpart for shares: the API side turns down a login address, so the two return paths
  // cannot take each other's answers.
  EXPECT_FALSE(qq.handleOpenURL("tencent42://login", heard));
  qq.sendMessage({"https://s.example/", "t", "d", {}, false}, heard);
  EXPECT_TRUE(qq.handleOpenURL("tencent42://share", heard));
  EXPECT_FALSE(qq.loginCanHandleUniversalLink("https://u.example/qq"));
  EXPECT_EQ(heard->events, (std::vector<std::string>{"login", "share 0"}));
}

}  // namespace
}  // namespace qvb::test
