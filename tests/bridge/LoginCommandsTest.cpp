// The login commands through the dispatcher: the outside apps are scripted
// fakes, their servers a real server on 127.0.0.1.

#include <gtest/gtest.h>

#include "bridge/LoginCommands.h"
#include "bridge/LoginFixture.h"
#include "foundation/Crypto.h"
#include "sdk/PeerScript.h"
#include "ui/ProgressHUD.h"

namespace qvb::test {
namespace {

using sdk::PeerAnswer;

// Runs every login command against scripted clients and a local server. A test sets what the
// outside app answers in the client's script and what the server answers per path, posts the
// command, and waits for the callback or for a page load. It then checks three records: the calls
// made to the clients, the request lines the server saw, and the log and trace. Values ending in
// MARKER are placed where tokens, codes and keys go, so that a leak into the log or trace can be
// found by searching for them.
const char* kWeChatToken = R"({"access_token":"WXTOKEN-MARKER","openid":"o-1","expires_in":7200})";
const char* kWeChatUser =
    R"({"openid":"o-1","nickname":"Ann","sex":1,"headimgurl":"https://img/a.png","city":"Xi'an"})";

// Gives the scripted client behind the application's WeChat interface, so the test sets its
// answers on the same object the command will use.
sdk::ScriptedWeChatClient& weChat(LoginFixture& l) {
  return sdk::fakeOf<sdk::ScriptedWeChatClient>(l.f.tc.ctx().clients().weChat);
}

// Without a forward address the key is left out of the body altogether, and the login answers
// through the callback "cb".
fnd::Value loginBody(const std::string& platform, const std::string& forward = {}) {
  fnd::Value body = {{"methodName", "login"}, {"platform", platform}, {"callbackMethod", "cb"}};
  if (!forward.empty()) body["forwardurl"] = forward;
  return body;
}

// Nothing secret reached the log or the trace.
void expectNoSecrets(LoginFixture& l) {
  // A test that brings in a new secret value needs its marker in this list, or a leak of it goes
  // unnoticed.
  for (const char* marker :
       {"WXSECRET-MARKER", "WXTOKEN-MARKER", "MASTER-MARKER", "SMS-MARKER", "QQTOKEN-MARKER",
        "WBTOKEN-MARKER", "APPLETOKEN-MARKER", "ONEKEY-MARKER", "CODE-MARKER"}) {
    EXPECT_FALSE(l.f.log.contains(marker)) << marker;
    EXPECT_FALSE(l.trace.contains(marker)) << marker;
  }
}

TEST(LoginCommands, WeChatLoginRepliesTheUserAsOneLineOfJsonAndKeepsSecretsOutOfLogAndTrace) {
  LoginFixture l;
  // The login takes three steps: the app gives a code, the first request trades it for a token and
  // an openid, and the second fetches the user with both.
  weChat(l).script().set("login", PeerAnswer::success({{"code", "CODE-MARKER"}}));
  l.reply("/sns/oauth2/access_token", kWeChatToken);
  l.reply("/sns/userinfo", kWeChatUser);
  l.f.post("local_tarvex_obj", loginBody("weixin"));

  auto reply = l.waitReply("cb");
  ASSERT_TRUE(reply);
  // The reply is a quoted string inside a script, and a raw line break would end such a string too
  // early.
  EXPECT_EQ(reply->find('\n'), std::string::npos);
  auto user = fnd::parseJson(*reply);
  ASSERT_TRUE(user);
  EXPECT_EQ((*user)["platform"], "weixin");
  // The platform's number 1 is turned into a word.
  EXPECT_EQ((*user)["sex"], "男");
  EXPECT_EQ((*user)["head_imgurl"], "https://img/a.png");
  // The page does receive the token; only the log and the trace must stay free of it.
  EXPECT_EQ((*user)["access_token"], "WXTOKEN-MARKER");
  // The apostrophe has to survive the single quotes that surround the reply in the script.
  EXPECT_EQ((*user)["city"], "Xi'an");
  auto lines = l.requestLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "/sns/oauth2/access_token appid=wx123 code=CODE-MARKER grant_type=authorization_code "
            "secret=WXSECRET-MARKER");
  // Both values come from the first answer, which shows that the second request is built from it.
  EXPECT_EQ(lines[1], "/sns/userinfo access_token=WXTOKEN-MARKER openid=o-1");
  // The state sent with the request is the one the client remembers, 16 characters long. The
  // answer is later matched against it.
  EXPECT_NE(l.calls->text().find("wechat auth scope=snsapi_userinfo state=" + weChat(l).lastState()),
            std::string::npos);
  EXPECT_EQ(weChat(l).lastState().size(), 16u);
  expectNoSecrets(l);
}

TEST(LoginCommands, UniloginRepliesCodeAndTokenReplyToItsCallbackWithoutAskingForTheUser) {
  LoginFixture l;
  weChat(l).script().set("login", PeerAnswer::success({{"code", "C1"}}));
  l.reply("/sns/oauth2/access_token", kWeChatToken);
  // This command goes to another message object, has its order as JSON text inside the body, and
  // names its callback under "callback".
  l.f.post("local_uni_obj",
           {{"methodName", "unilogin"}, {"order", R"({"provider":"weixin"})"}, {"callback", "uni"}});

  auto reply = l.waitReply("uni");
  ASSERT_TRUE(reply);
  auto result = fnd::parseJson(*reply);
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["code"], "C1");
  EXPECT_EQ((*result)["authResult"]["openid"], "o-1");
  EXPECT_EQ((*result)["platform"], "weixin");
  // Just the token request: the user is not fetched, as the title says.
  EXPECT_EQ(l.requestLines().size(), 1u);
}

// An order for another provider and an order that cannot be parsed end alike: no client is called
// and nothing is shown.
TEST(LoginCommands, UniloginOfAnotherProviderOrNotJsonDoesNothing) {
  for (const char* order : {R"({"provider":"qq"})", "{not json"}) {
    LoginFixture l;
    l.f.post("local_uni_obj", {{"methodName", "unilogin"}, {"order", order}, {"callback", "uni"}});
    l.f.tc.loop().runUntilIdle();
    EXPECT_TRUE(l.calls->lines().empty()) << order;
    EXPECT_TRUE(l.f.nothingShown()) << order;
  }
}

// Every error of the platforms is a failed login: the page gets "".
TEST(LoginCommands, PlatformErrorsAreFailedLogins) {
  // replies maps a server path to the body served there, so each case breaks the login at one
  // chosen step.
  struct Case {
    const char* name;
    const char* platform;
    std::map<std::string, std::string> replies;
  };
  // The rows cover error codes, missing fields and bodies that are no JSON. The WeChat user error
  // still carries an openid, so the code alone must fail the login. In "qq user ret" the server's
  // answer is good and the client's ret of -1 is what fails.
  const Case cases[] = {
      {"wechat token errcode",
       "WEIXIN",
       {{"/sns/oauth2/access_token", R"({"errcode":40029,"errmsg":"bad code"})"}}},
      {"wechat token without openid", "WEIXIN", {{"/sns/oauth2/access_token", R"({"access_token":"t"})"}}},
      {"wechat token without access_token", "WEIXIN", {{"/sns/oauth2/access_token", R"({"openid":"o"})"}}},
      {"wechat token not json", "WEIXIN", {{"/sns/oauth2/access_token", "<html>busy</html>"}}},
      {"wechat user errcode",
       "WEIXIN",
       {{"/sns/oauth2/access_token", kWeChatToken},
        {"/sns/userinfo", R"({"errcode":40003,"openid":"o-1"})"}}},
      {"qq me without openid", "QQ", {{"/oauth2.0/me", R"(callback( {"client_id":"1"} );)"}}},
      {"qq me not json", "QQ", {{"/oauth2.0/me", "callback( nope );"}}},
      {"qq user ret", "QQ", {{"/oauth2.0/me", R"({"openid":"q-1"})"}}},
      {"weibo error_code", "SINA", {{"/2/users/show.json", R"({"error_code":21327,"error":"expired"})"}}},
      {"weibo without idstr", "SINA", {{"/2/users/show.json", R"({"screen_name":"x"})"}}},
  };
  for (const auto& c : cases) {
    LoginFixture l;
    auto& clients = l.f.tc.ctx().clients();
    // All three clients are scripted in every case; the platform in the body decides which one is
    // used.
    weChat(l).script().set("login", PeerAnswer::success({{"code", "C"}}));
    auto& qq = sdk::fakeOf<sdk::ScriptedQQClient>(clients.qq);
    qq.script().set("login", PeerAnswer::success({{"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}));
    qq.script().set("userInfo", PeerAnswer::success({{"ret", -1}, {"msg", "bad"}}));
    sdk::fakeOf<sdk::ScriptedWeiboClient>(clients.weibo)
        .script()
        .set("login", PeerAnswer::success({{"accessToken", "WBTOKEN-MARKER"}, {"userID", "9"}}));
    for (const auto& [path, body] : c.replies) l.reply(path, body);
    l.f.post("local_tarvex_obj", loginBody(c.platform));
    // An empty text is a real call of the callback, unlike no value, which would mean that the
    // page was not answered.
    EXPECT_EQ(l.waitReply("cb"), "") << c.name;
    expectNoSecrets(l);
  }
}

TEST(LoginCommands, WeChatAnswerWithAnotherStateOrACancelIsAFailedLogin) {
  LoginFixture l;
  weChat(l).script().set("login", PeerAnswer::success({{"code", "C"}, {"state", "forged"}}));
  l.f.post("local_tarvex_obj", loginBody("WEIXIN"));
  EXPECT_EQ(l.waitReply("cb"), "");
  // The code is dropped as soon as the state differs, before any token request goes out.
  EXPECT_TRUE(l.requestLines().empty());

  LoginFixture cancelled;
  weChat(cancelled).script().set("login", PeerAnswer::cancel());
  // With a forward address, a failed login loads that address as it stands, without added
  // parameters, instead of calling the callback.
  cancelled.f.post("local_tarvex_obj", loginBody("WEIXIN", "https://shop.example/after"));
  cancelled.f.tc.loop().waitUntil([&] { return !cancelled.f.page->loadedRequests().empty(); }, 5);
  ASSERT_FALSE(cancelled.f.page->loadedRequests().empty());
  EXPECT_EQ(cancelled.f.page->loadedRequests().back().url, "https://shop.example/after");
}

// The WeChat app may deliver one answer twice: the state is taken once, with
// no second token request and no second reply.
TEST(LoginCommands, WeChatAnswerDeliveredTwiceIsTakenOnce) {
  for (bool success : {true, false}) {
    SCOPED_TRACE(success ? "success" : "cancel");
    LoginFixture l;
    weChat(l).script().set("login", success ? PeerAnswer::success({{"code", "C1"}}) : PeerAnswer::cancel());
    l.reply("/sns/oauth2/access_token", kWeChatToken);
    l.reply("/sns/userinfo", kWeChatUser);
    l.f.post("local_tarvex_obj", loginBody("WEIXIN"));
    // The second delivery lands while the first one's token request is out.
    ASSERT_TRUE(l.f.tc.loop().waitUntil([&] { return !weChat(l).lastState().empty(); }, 5));
    // The code 0 stands for a success and -2 for a cancel, as in WeChat's own library.
    sdk::WeChatResponse again{sdk::WeChatResponse::Type::Auth, success ? 0 : -2, "C1", weChat(l).lastState()};
    ASSERT_TRUE(weChat(l).respond(again));
    auto reply = l.waitReply("cb");
    ASSERT_TRUE(reply);
    // The condition can never hold, so this simply runs the loop for 0.3 s to give a second reply
    // the time to appear.
    l.f.tc.loop().waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(l.replyCount("cb"), 1);
    EXPECT_EQ(reply->empty(), !success);
    // A success needs the token request and the user request; a cancel needs neither.
    EXPECT_EQ(l.requestLines().size(), success ? 2u : 0u);
    // Later, once more.
    ASSERT_TRUE(weChat(l).respond(again));
    l.f.tc.loop().waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(l.replyCount("cb"), 1);
    EXPECT_EQ(l.requestLines().size(), success ? 2u : 0u);
  }
}

TEST(LoginCommands, QQLoginReadsTheUnionIdentifierFromJsonpOrPlainJson) {
  // The same user wrapped in a callback( ... ); call and as plain JSON must lead to the same
  // result.
  for (const char* me : {R"(callback( {"client_id":"1","openid":"q-1","unionid":"U-1"} );)",
                         R"({"client_id":"1","openid":"q-1","unionid":"U-1"})"}) {
    LoginFixture l;
    auto& qq = sdk::fakeOf<sdk::ScriptedQQClient>(l.f.tc.ctx().clients().qq);
    qq.script().set("login", PeerAnswer::success({{"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}));
    qq.script().set(
        "userInfo",
        PeerAnswer::success(
            {{"ret", 0}, {"nickname", "Bo"}, {"gender", "男"}, {"figureurl_qq_2", "https://q/2.png"}}));
    // The body is served as plain text, so the parser may not depend on a JSON content type.
    l.contentType = "text/plain";
    l.reply("/oauth2.0/me", me);
    l.f.post("local_tarvex_obj", loginBody("qq"));
    auto reply = l.waitReply("cb");
    ASSERT_TRUE(reply) << me;
    auto user = fnd::parseJson(*reply);
    ASSERT_TRUE(user) << *reply;
    // The whole object is compared, so a missing key fails and so does an extra one. The picture
    // comes from figureurl_qq_2, and the unionid from the server, not from the client.
    EXPECT_EQ(*user, (fnd::Value{{"openid", "q-1"},
                                 {"accessToken", "QQTOKEN-MARKER"},
                                 {"sex", "男"},
                                 {"head_imgurl", "https://q/2.png"},
                                 {"nickname", "Bo"},
                                 {"unionid", "U-1"},
                                 {"platform", "qq"}}));
    EXPECT_EQ(l.requestLines(),
              std::vector<std::string>{"/oauth2.0/me access_token=QQTOKEN-MARKER unionid=1"});
    expectNoSecrets(l);
  }
}

// QQ asks for more permissions before the user information: the app takes
// it on; a success lets the login end, a failure is only logged.
TEST(LoginCommands, QQIncrementalAuthorisationIsTakenOnAndItsFailuresOnlyLogged) {
  // The scripted answer to the request for more permissions, and the text it must leave in the
  // log.
  struct Case {
    PeerAnswer answer;
    const char* logged;  // nullptr: the login ends with the user
  };
  // A failure with reason 1 and one without a reason lead to different texts: the first is
  // unknown, the second is taken as a missing network.
  const Case cases[] = {{PeerAnswer::success({{"permissions", {"get_vip_info", "add_album"}}}), nullptr},
                        {PeerAnswer::cancel(), "用户取消授权"},
                        {PeerAnswer{PeerAnswer::Result::Failure, {{"reason", 1}}}, "未知原因"},
                        {PeerAnswer::failure(), "增量授权失败，无网络连接，请设置网络"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged ? c.logged : "success");
    LoginFixture l;
    auto& qq = sdk::fakeOf<sdk::ScriptedQQClient>(l.f.tc.ctx().clients().qq);
    qq.script().set("login", PeerAnswer::success({{"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}));
    qq.script().set("userInfo", PeerAnswer::success({{"ret", 0}, {"nickname", "Bo"}}));
    qq.script().set("incrAuth", c.answer);
    l.reply("/oauth2.0/me", R"({"openid":"q-1"})");
    l.f.post("local_tarvex_obj", loginBody("qq"));
    if (!c.logged) {
      auto reply = l.waitReply("cb");
      ASSERT_TRUE(reply);
      auto user = fnd::parseJson(*reply);
      ASSERT_TRUE(user) << *reply;
      EXPECT_EQ((*user)["nickname"], "Bo");
      // The order counts: the user is asked for first, and only then are the permissions, with
      // both names joined by a comma.
      EXPECT_NE(l.calls->text().find("qq getUserInfo\nqq incrAuth permissions=get_vip_info,add_album"),
                std::string::npos)
          << l.calls->text();
      continue;
    }
    ASSERT_TRUE(l.f.tc.loop().waitUntil([&] { return l.f.log.contains(c.logged); }, 10));
    l.f.tc.loop().runUntilIdle();
    // No permissions were named by these answers, so the request falls back to get_user_info.
    EXPECT_NE(l.calls->text().find("qq incrAuth permissions=get_user_info"), std::string::npos)
        << l.calls->text();
    // The user information was scripted as a success, yet the page gets no reply, because the
    // login does not end after a failed request for permissions.
    EXPECT_FALSE(l.lastReply("cb"));
    for (const char* other : {"用户取消授权", "未知原因", "增量授权失败"}) {
      // Skips the text that belongs to this case. The third entry is only the beginning of its
      // message, which is why the search is for a part and not for equality.
      if (std::string(c.logged).find(other) == std::string::npos) {
        EXPECT_FALSE(l.f.log.contains(other)) << other;
      }
    }
  }
}

TEST(LoginCommands, QQForwardAddressCarriesTheUserEscapedAndTokensOnlyOverHttps) {
  struct Case {
    const char* forward;
    const char* loaded;
  };
  // An address that already has a query is continued with &, one without gets a ? first. The
  // nickname a&openid=x#y becomes a%26openid%3Dx%23y, so it cannot pass for a second openid or
  // start a fragment. Over http the accessToken is left out and the rest stays.
  const Case cases[] = {
      {"https://shop.example/after?x=1",
       "https://shop.example/after?x=1&platform=qq&accessToken=QQTOKEN-MARKER&nickname=a%26openid%3Dx%23y"
       "&openid=q-1"},
      {"https://shop.example/after",
       "https://shop.example/"
       "after?platform=qq&accessToken=QQTOKEN-MARKER&nickname=a%26openid%3Dx%23y&openid=q-1"},
      {"http://shop.example/after",
       "http://shop.example/after?platform=qq&nickname=a%26openid%3Dx%23y&openid=q-1"},
  };
  for (const auto& c : cases) {
    LoginFixture l;
    auto& qq = sdk::fakeOf<sdk::ScriptedQQClient>(l.f.tc.ctx().clients().qq);
    qq.script().set("login", PeerAnswer::success({{"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}));
    qq.script().set("userInfo", PeerAnswer::success({{"ret", 0}, {"nickname", "a&openid=x#y"}}));
    l.reply("/oauth2.0/me", R"({"openid":"q-1"})");
    l.f.post("local_tarvex_obj", loginBody("QQ", c.forward));
    l.f.tc.loop().waitUntil([&] { return !l.f.page->loadedRequests().empty(); }, 10);
    ASSERT_FALSE(l.f.page->loadedRequests().empty()) << c.forward;
    EXPECT_EQ(l.f.page->loadedRequests().back().url, c.loaded);
    // The forward address takes the place of the callback, so the page is not answered as well.
    EXPECT_FALSE(l.lastReply("cb"));
    expectNoSecrets(l);
  }
}

TEST(LoginCommands, OnlyAnHttpForwardAddressIsLoaded) {
  // Called directly, without a fixture, since the address is worked out from the message and the
  // user alone.
  LoginMsg msg{"QQ", "javascript:alert(1)//", "cb", false};
  fnd::Value user = {{"nickname", "x"}};
  // A scheme other than http or https gives no address, whether the login succeeded or failed.
  EXPECT_FALSE(LoginCommands::forwardAddress(msg, "qq", true, user));
  EXPECT_FALSE(LoginCommands::forwardAddress(msg, "qq", false, user));
  // The scheme is recognised in capitals too, and the address keeps its spelling.
  msg.forwardurl = "HTTPS://shop.example/a";
  EXPECT_EQ(LoginCommands::forwardAddress(msg, "qq", true, user),
            "HTTPS://shop.example/a?platform=qq&nickname=x");
  // A failed login gets the bare address, and its reply below is an empty text.
  EXPECT_EQ(LoginCommands::forwardAddress(msg, "qq", false, user), "HTTPS://shop.example/a");
  EXPECT_EQ(LoginCommands::loginReply("qq", false, user), "");
}

TEST(LoginCommands, WeiboLoginBuildsTheUserFromTheProfile) {
  LoginFixture l;
  sdk::fakeOf<sdk::ScriptedWeiboClient>(l.f.tc.ctx().clients().weibo)
      .script()
      .set("login", PeerAnswer::success({{"accessToken", "WBTOKEN-MARKER"}, {"userID", "9"}}));
  // The gender "n" becomes the word for unknown, and idstr fills both userid and openid. The token
  // is replied under "token", not under the name the client used.
  l.reply("/2/users/show.json",
          R"({"idstr":"9","gender":"n","avatar_hd":"https://w/a.jpg","location":"Rome","screen_name":"Cy"})");
  l.f.post("local_tarvex_obj", loginBody("sina"));
  auto reply = l.waitReply("cb");
  ASSERT_TRUE(reply);
  EXPECT_EQ(fnd::parseJson(*reply), (fnd::Value{{"userid", "9"},
                                                {"token", "WBTOKEN-MARKER"},
                                                {"openid", "9"},
                                                {"sex", "不详"},
                                                {"head_imgurl", "https://w/a.jpg"},
                                                {"city", "Rome"},
                                                {"nickname", "Cy"},
                                                {"platform", "sina"}}));
  // The uid in the request is the userID from the client's answer.
  EXPECT_EQ(l.requestLines(),
            std::vector<std::string>{"/2/users/show.json access_token=WBTOKEN-MARKER uid=9"});
  EXPECT_NE(l.calls->text().find("weibo authorize redirectURI=https://shop.example/wb scope=all"),
            std::string::npos);
  expectNoSecrets(l);
}

TEST(LoginCommands, MissingPlatformOrIdShowsItsAlertAndStartsNothing) {
  struct Case {
    fnd::Value body;
    const char* title;
    const char* message;
  };
  // The first body names no platform and so fails on that parameter. The others name one whose id
  // is not set, and each has its own title and no message.
  const Case cases[] = {
      {{{"methodName", "login"}, {"callbackMethod", "cb"}}, "提示", "无法登陆，缺少登陆平台参数"},
      {loginBody("weixin"), "没有设置微信APPID", ""},
      {loginBody("QQ"), "没有设置腾讯APPID", ""},
      {loginBody("Sina"), "没有设置微博APPKEY", ""},
  };
  for (const auto& c : cases) {
    // The false leaves the platform ids unset, so the login has to stop before it reaches a
    // client.
    LoginFixture l(loginConfig(), false);
    l.f.post("local_tarvex_obj", c.body);
    ASSERT_EQ(l.f.alertViews().size(), 1u) << c.title;
    EXPECT_EQ(l.f.alertViews()[0]->title(), c.title);
    EXPECT_EQ(l.f.alertViews()[0]->message(), c.message);
    EXPECT_EQ(l.f.alertViews()[0]->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_TRUE(l.calls->lines().empty());
  }
  // Here the ids are set, but the platform is not one of the known ones: no alert appears and no
  // client is called.
  LoginFixture unknown;
  unknown.f.post("local_tarvex_obj", loginBody("facebook"));
  EXPECT_TRUE(unknown.f.nothingShown());
  EXPECT_TRUE(unknown.calls->lines().empty());
}

TEST(LoginCommands, SmsResultsGoToTheLastSmsCommandsCallbackAndFailuresAsThePartSays) {
  LoginFixture l;
  l.reply("/index.php/app/sms/send_sms_code", R"({"code": 1, "msg": "sent ok"})");
  l.reply("/index.php/app/sms/check_code", R"({"code": 1, "msg": "right code"})");
  // The phone is a number here and text in the check below; the request must carry the same digits
  // either way.
  l.f.post("local_tarvex_obj", {{"methodName", "SmsStart"},
                                {"phone", 13800000000},
                                {"smsSecret", "SMS-MARKER"},
                                {"callbackMethod", "s1"}});
  // Posted without waiting for the first result. By the time both results arrive, s2 is the last
  // callback named, so it gets two replies and s1 none.
  l.f.post("local_tarvex_obj", {{"methodName", "SmsCheck"},
                                {"phone", "13800000000"},
                                {"code", "CODE-MARKER"},
                                {"callbackMethod", "s2"}});
  l.f.tc.loop().waitUntil([&] { return l.replyCount("s2") == 2; }, 10);
  EXPECT_EQ(l.replyCount("s2"), 2);
  EXPECT_EQ(l.replyCount("s1"), 0);
  auto reply = l.lastReply("s2");
  ASSERT_TRUE(reply);
  // The served JSON has spaces, also inside "sent ok", and the reply has none left.
  EXPECT_EQ(reply->find(' '), std::string::npos);
  EXPECT_NE(l.bodyOf("/index.php/app/sms/send_sms_code").find("sms_secret=SMS-MARKER"), std::string::npos);
  EXPECT_NE(l.bodyOf("/index.php/app/sms/send_sms_code").find("phone_num=13800000000"), std::string::npos);
  EXPECT_NE(l.bodyOf("/index.php/app/sms/check_code").find("check_code=CODE-MARKER"), std::string::npos);
  expectNoSecrets(l);

  // A failed send is not answered; a failed check answers the error.
  LoginFixture failing;
  failing.f.post("local_tarvex_obj", {{"methodName", "SmsStart"}, {"phone", "1"}, {"callbackMethod", "s1"}});
  // Waits until the send has reached the server, so that its failure is not confused with that of
  // the check.
  failing.f.tc.loop().waitUntil([&] { return failing.requestLines().size() == 1; }, 10);
  failing.f.post("local_tarvex_obj", {{"methodName", "SmsCheck"}, {"phone", "1"}, {"callbackMethod", "s2"}});
  auto error = failing.waitReply("s2");
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
  // One reply, the check's error: an answer to the failed send would have gone to s2 too and made
  // it two.
  EXPECT_EQ(failing.replyCount("s2"), 1);
}

// What one action result of the one-key client leads to.
TEST(LoginCommands, OneKeyActionResults) {
  // queried means that the phone number was asked for and replied to the page, recorded that the
  // login was reported to the second address.
  struct Case {
    const char* name;
    fnd::Value answer;
    bool queried;
    bool recorded;
  };
  // The token decides on the query and the code "00000" on the record. With "10086" and a token,
  // the number is still asked for and the page gets 10086,13800000000. A closed page or another
  // action type stops everything, even with a token present.
  const Case cases[] = {
      {"success", {{"result", "success"}, {"code", "00000"}, {"access_token", "ONEKEY-MARKER"}}, true, true},
      {"other code with a token",
       {{"result", "success"}, {"code", "10086"}, {"access_token", "ONEKEY-MARKER"}},
       true,
       false},
      {"no token", {{"result", "success"}, {"code", "00000"}}, false, false},
      {"page closed", {{"result", "cancel"}, {"access_token", "ONEKEY-MARKER"}}, false, false},
      {"another action",
       {{"result", "success"}, {"action_type", 2}, {"code", "00000"}, {"access_token", "T"}},
       false,
       false},
  };
  for (const auto& c : cases) {
    LoginFixture l;
    std::string fault;
    // Builds the scripted answer from plain values and fills fault with the reason when they
    // cannot be read.
    auto answer = PeerAnswer::read(c.answer, fault);
    ASSERT_TRUE(answer) << fault;
    sdk::fakeOf<sdk::ScriptedOneKeyLoginClient>(l.f.tc.ctx().clients().oneKeyLogin)
        .script()
        .set("login", *answer);
    l.reply("/req/api/server/Onekey/mobileQuery", R"({"code":"00000","object":{"tel":"13800000000"}})");
    l.reply("/index.php/app/api/record", R"({"code":1})");
    l.f.post("local_tarvex_obj", {{"methodName", "OXlogin"}, {"callbackMethod", "ox"}});
    // Two requests for the first case, one for the second and none for the others.
    std::size_t expected = (c.queried ? 1 : 0) + (c.recorded ? 1 : 0);
    l.f.tc.loop().waitUntil(
        [&] { return l.requestLines().size() == expected && (!c.queried || l.lastReply("ox")); },
        c.queried || c.recorded ? 10 : 0.2);
    auto lines = l.requestLines();
    EXPECT_EQ(lines.size(), expected) << c.name;
    if (c.queried) {
      // The reply is the client's code, a comma and the number from the server's answer.
      EXPECT_EQ(l.lastReply("ox"),
                std::string(fnd::textOrEmpty(fnd::member(c.answer, "code"))) + ",13800000000")
          << c.name;
      auto sent = fnd::parseJson(l.bodyOf("/req/api/server/Onekey/mobileQuery"));
      ASSERT_TRUE(sent);
      // The stamp depends on the time of the run, so it is read back from the request and the
      // signature is worked out from it: the MD5 of the key followed by the stamp.
      std::string stamp = (*sent)["time_stamp"];
      EXPECT_EQ((*sent)["sign"], fnd::md5Hex("MASTER-MARKER" + stamp));
      EXPECT_EQ((*sent)["app_id"], "ox-app");
      // The identifier is four characters longer than the stamp.
      EXPECT_EQ(std::string((*sent)["request_id"]).size(), stamp.size() + 4);
    } else {
      EXPECT_FALSE(l.lastReply("ox")) << c.name;
    }
    if (c.recorded) {
      EXPECT_NE(l.bodyOf("/index.php/app/api/record").find("package=com.example.shop"), std::string::npos);
    }
    expectNoSecrets(l);
  }
}

TEST(LoginCommands, OneKeyWithoutMobileDataShowsItsHeadsUpOnly) {
  LoginFixture l;
  sdk::fakeOf<sdk::ScriptedOneKeyLoginClient>(l.f.tc.ctx().clients().oneKeyLogin)
      .script()
      .setSwitch("mobileData", false);
  l.f.post("local_tarvex_obj", {{"methodName", "OXlogin"}, {"callbackMethod", "ox"}});
  EXPECT_TRUE(l.trace.contains("hud \"请打开数据流量再登录\""));
  EXPECT_EQ(l.calls->text().find("onekeylogin action"), std::string::npos);
}

TEST(LoginCommands, SignInWithAppleAnswersUserAndTokenOrShowsTheError) {
  LoginFixture l;
  auto& apple = sdk::fakeOf<sdk::ScriptedAppleSignInClient>(l.f.tc.ctx().clients().appleSignIn);
  apple.script().set("signIn",
                     PeerAnswer::success({{"user", "001.abc"}, {"identityToken", "APPLETOKEN-MARKER"}}));
  l.f.post("local_tarvex_obj", {{"methodName", "JsSignInWithApple"}, {"callbackMethod", "ap"}});
  // The user and the token are joined by a comma into one text.
  EXPECT_EQ(l.waitReply("ap"), "001.abc,APPLETOKEN-MARKER");
  EXPECT_NE(l.calls->text().find("apple signIn scopes=fullName,email"), std::string::npos);
  expectNoSecrets(l);

  struct Case {
    PeerAnswer answer;
    bool available;
    const char* title;
    const char* message;
  };
  // A code the app does not know leaves the message empty, while a failure without a code gets the
  // general text. In the last row the client would succeed, but the missing system support is
  // checked first and wins.
  const Case cases[] = {
      {PeerAnswer::cancel(), true, "授权失败", "用户取消了授权请求"},
      {PeerAnswer{PeerAnswer::Result::Failure, {{"code", 1234}}}, true, "授权失败", ""},
      {PeerAnswer::failure(), true, "授权失败", "授权请求失败未知原因"},
      {PeerAnswer::success({{"user", "u"}}), false, "登录失败", "该系统版本不可用Apple登录"},
  };
  for (const auto& c : cases) {
    LoginFixture e;
    auto& fake = sdk::fakeOf<sdk::ScriptedAppleSignInClient>(e.f.tc.ctx().clients().appleSignIn);
    fake.script().set("signIn", c.answer);
    fake.script().setSwitch("available", c.available);
    e.f.post("local_tarvex_obj", {{"methodName", "JsSignInWithApple"}, {"callbackMethod", "ap"}});
    ASSERT_EQ(e.f.alertViews().size(), 1u) << c.message;
    EXPECT_EQ(e.f.alertViews()[0]->title(), c.title);
    EXPECT_EQ(e.f.alertViews()[0]->message(), c.message);
    // The error is shown to the user only; the page's callback is not called.
    EXPECT_FALSE(e.lastReply("ap"));
  }
}

TEST(LoginCommands, StandInsAnswerNoSuccess) {
  // The login ids are written as for a normal run; without them the three platforms would end in
  // their alerts about a missing id and never reach the clients.
  BridgeFixture f(loginConfig(), writeLoginInfoPlist);
  // The clients get a function that posts their answers to the loop, so nothing arrives until the
  // loop runs.
  f.tc.ctx().clients() = sdk::Clients::standIns([&](std::function<void()> a) { f.tc.loop().post(a); });
  for (const char* platform : {"weixin", "qq", "sina"}) f.post("local_tarvex_obj", loginBody(platform));
  f.post("local_tarvex_obj", {{"methodName", "JsSignInWithApple"}, {"callbackMethod", "ap"}});
  f.tc.loop().runUntilIdle();
  int empty = 0;
  // Adds one for each evaluated script that calls the callback with an empty text, which is how a
  // failed login answers.
  for (const auto& s : f.page->evaluatedScripts()) empty += s == "cb('')";
  EXPECT_EQ(empty, 3);
  // The single alert belongs to the Apple login; the three platforms fail through the callback
  // without one.
  ASSERT_EQ(f.alertViews().size(), 1u);
  EXPECT_EQ(f.alertViews()[0]->message(), "授权请求失败未知原因");
}

}  // namespace
}  // namespace qvb::test
