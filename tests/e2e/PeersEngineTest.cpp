// The outside apps' families in the real engine, their apps scripted by
// qvb-app's --fakes "peers" and their servers on this machine: a WeChat
// login whose hostile nickname the page reads with JSON.parse, a QQ login's
// forward page reading its query and its incremental authorisation, an
// in-app purchase's answer, the three QR
// commands replying a hostile text, and the stand-ins' failures without a
// script.

#include "e2e/AppEngineFixture.h"
#include "support/CodePicture.h"

namespace qvb::test {
namespace {

// Texts that would break out of any script or string they were pasted into.
const std::string kNickname = "\"'\\\xE2\x80\xA8</script>";
const std::string kCode = "x'); report({broken: 1}); ('\\\"</script>";

constexpr const char* kPost =
    "<script>function post(body) { window.webkit.messageHandlers.local_tarvex_obj.postMessage(body); "
    "}</script>";

class PeersEngineTest : public AppEngineTest {
 protected:
  PeersEngineTest() {
    fnd::Value user = {
        {"openid", "o-1"}, {"nickname", kNickname}, {"sex", 1}, {"headimgurl", "https://img/a.png"}};
    site_.server().Get("/sns/oauth2/access_token", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"access_token":"WXTOKEN-MARKER","openid":"o-1","expires_in":7200})",
                      "application/json");
    });
    site_.server().Get("/sns/userinfo", [user](const httplib::Request&, httplib::Response& res) {
      res.set_content(fnd::toJson(user), "application/json");
    });
    site_.server().Get("/oauth2.0/me", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"(callback( {"client_id":"1","openid":"q-1"} );)", "text/plain");
    });
    site_.server().Post("/report", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"codeState":"0"})", "application/json");
    });
    code_ = codePictureBytes(kCode, "480 480");
    site_.server().Get("/code.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(code_, "image/png");
    });
    site_.page("/forward.html", std::string(kReport) +
                                    "<script>var q = new URLSearchParams(location.search);"
                                    "report({platform: q.get('platform'), nickname: q.get('nickname'),"
                                    " openid: q.get('openid'), token: q.get('accessToken')});</script>");
    site_.start();
  }

  // qvb-app with the peers' hosts on the test server and `fakes` as its
  // --fakes file.
  AppRun run(const std::string& page, const std::string& events, const fnd::Value& fakes) {
    site_.page("/page.html", std::string(kReport) + kPost + page);
    const std::string origin = site_.origin();
    return launch(site_.url("/page.html"), events,
                  {{"is_login", "1"}, {"is_pay", "1"}, {"is_qcode", "1"}, {"WXAppSecret", "WXSECRET-MARKER"}},
                  {"--fakes", writeText(dir_ / "fakes.json", fnd::toJson(fakes)), "--setting",
                   "QVB_WECHAT_API_HOST=" + origin, "--setting", "QVB_QQ_API_HOST=" + origin});
  }

  // The first trace line starting with `call`; the first starting with
  // `address` that the app took. -1 when none.
  static long sent(const AppRun& r, const std::string& call) {
    return r.first([&](const std::string& l) { return l.rfind(call, 0) == 0; });
  }
  static long returned(const AppRun& r, const std::string& address) {
    return r.first([&](const std::string& l) { return l.rfind(address, 0) == 0 && l.ends_with(": YES"); });
  }

  std::string code_;
  PageServer site_;
};

TEST_F(PeersEngineTest, AWeChatLoginsJsonReadsBackTheHostileNickname) {
  fnd::Value fakes = {{"peers", {{"wechat", {{"login", {{"result", "success"}, {"code", "C1"}}}}}}}};
  AppRun r =
      run("<script>function cb(v) { var nick = null;"
          " try { nick = JSON.parse(v).nickname; } catch (e) { nick = 'unreadable: ' + v; }"
          " report({nickname: nick}); }"
          "post({methodName: 'login', platform: 'weixin', callbackMethod: 'cb'});</script>",
          waitForReport(site_.origin()) + "end\n", fakes);
  if (HasFatalFailure()) return;
  EXPECT_EQ(reportOf(r, site_.origin()), (fnd::Value{{"nickname", kNickname}}));
  for (const char* marker : {"WXSECRET-MARKER", "WXTOKEN-MARKER"})
    EXPECT_EQ(r.both().find(marker), std::string::npos) << marker;
  // WeChat answered through the app's return address, after the request.
  EXPECT_GT(returned(r, "app handle-url wxqvbdemo0001://oauth: YES"), sent(r, "sdk wechat auth "))
      << r.both();
}

TEST_F(PeersEngineTest, AQQLoginsForwardPageReadsTheUserFromItsQuery) {
  fnd::Value fakes = {
      {"peers",
       {{"qq",
         {{"login", {{"result", "success"}, {"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}},
          {"userInfo", {{"result", "success"}, {"ret", 0}, {"nickname", "a&openid=x#y"}}}}}}}};
  AppRun r =
      run("<script>post({methodName: 'login', platform: 'QQ', callbackMethod: 'cb',"
          " forwardurl: location.origin + '/forward.html'});</script>",
          waitForReport(site_.origin()) + "end\n", fakes);
  if (HasFatalFailure()) return;
  // Over http the token stays out of the address.
  EXPECT_EQ(
      reportOf(r, site_.origin()),
      (fnd::Value{{"platform", "qq"}, {"nickname", "a&openid=x#y"}, {"openid", "q-1"}, {"token", nullptr}}));
  EXPECT_EQ(r.both().find("QQTOKEN-MARKER"), std::string::npos);
  EXPECT_GT(returned(r, "app handle-url tencent1100001://login"), sent(r, "sdk qq authorize ")) << r.both();
}

// QQ wants more permissions before the user information: granted, the login
// reaches its forward page; refused, the app only logs why.
TEST_F(PeersEngineTest, AQQLoginAsksForMorePermissionsWhenQQWantsThem) {
  const std::string page =
      "<script>post({methodName: 'login', platform: 'QQ', callbackMethod: 'cb',"
      " forwardurl: location.origin + '/forward.html'});</script>";
  auto fakes = [](const fnd::Value& incrAuth) {
    return fnd::Value{
        {"peers",
         {{"qq",
           {{"login", {{"result", "success"}, {"accessToken", "QQTOKEN-MARKER"}, {"openid", "q-1"}}},
            {"userInfo", {{"result", "success"}, {"ret", 0}, {"nickname", "Bo"}}},
            {"incrAuth", incrAuth}}}}}};
  };
  AppRun granted = run(page, waitForReport(site_.origin()) + "end\n",
                       fakes({{"result", "success"}, {"permissions", {"get_vip_info"}}}));
  if (HasFatalFailure()) return;
  EXPECT_EQ(reportOf(granted, site_.origin())["nickname"], "Bo");
  const long asked = sent(granted, "sdk qq incrAuth permissions=get_vip_info");
  EXPECT_GT(asked, sent(granted, "sdk qq getUserInfo")) << granted.both();

  for (const auto& [answer, logged] : {std::pair<fnd::Value, std::string>{"cancel", "用户取消授权"},
                                       {{{"result", "failure"}, {"reason", 1}}, "未知原因"}}) {
    SCOPED_TRACE(logged);
    // The answer comes on a later turn, before the next line runs.
    AppRun refused = run(page, "wait-for sdk qq incrAuth\nend\n", fakes(answer));
    if (HasFatalFailure()) return;
    EXPECT_NE(refused.err.find(logged), std::string::npos) << refused.both();
    EXPECT_LT(sent(refused, "web loaded " + site_.url("/forward.html")), 0) << refused.both();
  }
}

TEST_F(PeersEngineTest, AnInAppPurchaseAnswersOrderProductAndReceipt) {
  fnd::Value fakes = {
      {"peers", {{"store", {{"purchase", {{"result", "success"}, {"receipt", "receipt"}}}}}}}};
  AppRun r =
      run("<script>function iap(v) { report({iap: v}); }"
          "post({methodName: 'IAP', orderId: 'order', productId: 'product',"
          " CBUrl: location.origin + '/report', callbackMethod: 'iap'});</script>",
          waitForReport(site_.origin()) + "end\n", fakes);
  if (HasFatalFailure()) return;
  // The receipt travels in base64.
  EXPECT_EQ(reportOf(r, site_.origin()), (fnd::Value{{"iap", "1,order,product,cmVjZWlwdA=="}}));
}

TEST_F(PeersEngineTest, TheThreeQRCommandsReplyTheDecodedText) {
  ASSERT_FALSE(code_.empty());
  const std::string picture = writeText(dir_ / "code.png", code_);
  // The camera sees the code in the middle of a screen-shaped picture.
  const std::string frame = writeText(dir_ / "frame.png", codePictureBytes(kCode, "375 667"));
  fnd::Value fakes = {
      {"camera",
       {{"present", true}, {"authorization", "authorized"}, {"frames", fnd::Value::array({frame})}}},
      {"peers", {{"photos", fnd::Value::array({picture})}}}};
  AppRun r =
      run("<script>var got = {};"
          "function done(name) { return function (v) { got[name] = v;"
          "  if (Object.keys(got).length === 3) report(got); else next(); }; }"
          "var camera = done('camera'), album = done('album'), address = done('address');"
          "var steps = [{methodName: 'qrcoder', controlQRCodeResult: 0, callbackMethod: 'camera'},"
          " {methodName: 'QRCodeAlbum', controlQRCodeResult: '0', callbackMethod: 'album'},"
          " {methodName: 'QRCodeImgUrl', controlQRCodeResult: '0', url: location.origin + '/code.png',"
          "  callbackMethod: 'address'}];"
          "function next() { setTimeout(function () { post(steps.shift()); }, 800); }"
          "next();</script>",
          "wait-for present UIImagePickerController\nwait 1\npick-photo 0\n" + waitForReport(site_.origin()) +
              "end\n",
          fakes);
  if (HasFatalFailure()) return;
  EXPECT_EQ(reportOf(r, site_.origin()),
            (fnd::Value{{"camera", kCode}, {"album", kCode}, {"address", kCode}}));
}

TEST_F(PeersEngineTest, WithoutAScriptTheStandInsFailTheLoginAndThePurchase) {
  AppRun r =
      run("<script>var got = {};"
          "function cb(v) { got.login = v;"
          "  post({methodName: 'IAP', orderId: 'o', productId: 'p', CBUrl: location.origin + '/report',"
          "        callbackMethod: 'iap'});"
          "  setTimeout(function () { report(got); }, 1500); }"
          "function iap(v) { got.iap = v; }"
          "post({methodName: 'login', platform: 'weixin', callbackMethod: 'cb'});</script>",
          waitForReport(site_.origin()) + "end\n", fnd::Value::object());
  if (HasFatalFailure()) return;
  // The stand-in WeChat fails the login at once; the store refuses and a
  // failed purchase is not answered.
  EXPECT_EQ(reportOf(r, site_.origin()), (fnd::Value{{"login", ""}}));
}

}  // namespace
}  // namespace qvb::test
