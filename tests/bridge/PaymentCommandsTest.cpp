// The payment commands through the dispatcher: the store and the payment
// apps are scripted fakes, the purchase report a server on 127.0.0.1.

#include <gtest/gtest.h>

#include <mutex>

#include "bridge/BridgeFixture.h"
#include "bridge/JsLiteral.h"
#include "bridge/Replies.h"
#include "sdk/PeerScript.h"
#include "services/pay/IAPManager.h"
#include "support/LocalHttpServer.h"
#include "support/sdk/FakeClients.h"

namespace qvb::test {
namespace {

using sdk::PeerAnswer;

// Joins a bridge to scripted store and payment-app clients and to a local HTTP server that
// receives the purchase reports. A test scripts the fakes, posts a command, lets the loop run and
// then reads the outcome in several places: replies among the page's evaluated scripts, calls in
// the shared log, report bodies from the server, and records still stored under
// IAPManager::kOrderArray. Script the answers before posting, because a client may answer as soon
// as it is called.
struct PayFixture {
  explicit PayFixture(fnd::Value config = {{"is_pay", "1"}, {"isOpenUPPay", "1"}}) : f(std::move(config)) {
    // The fakes are handed a function that posts their actions to this loop. It holds a reference,
    // so the clients must not post after the context is gone.
    auto& loop = f.tc.loop();
    f.tc.ctx().clients() = sdk::fakeClients(calls, [&loop](std::function<void()> a) { loop.post(a); });
    // httplib runs handlers on its own threads, so reports is touched only under the mutex. Set
    // codeState before the purchase that should see it.
    server.server().Post("/report", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      // The body is stored before the failure switch is looked at, so a report answered with 500
      // still counts as received.
      reports.push_back(req.body);
      if (failing) {
        res.status = 500;
        return;
      }
      // codeState is pasted in unescaped and must hold no quote or backslash; "0" gives
      // {"codeState":"0"}.
      res.set_content(R"({"codeState":")" + codeState + R"("})", "application/json");
    });
    server.start();
  }
  std::optional<std::string> lastReply(const std::string& name) const {
    return lastReplyTo(f.page->evaluatedScripts(), name);
  }
  int replyCount(const std::string& name) const { return replyCountTo(f.page->evaluatedScripts(), name); }
  // Returns a copy made under the lock, so a test can walk the bodies while the handler may still
  // be adding more.
  std::vector<std::string> reportBodies() {
    std::lock_guard lock(mutex);
    return reports;
  }
  sdk::ScriptedStoreClient& store() {
    return sdk::fakeOf<sdk::ScriptedStoreClient>(f.tc.ctx().clients().store);
  }
  sdk::ScriptedPaymentAppsClient& apps() {
    return sdk::fakeOf<sdk::ScriptedPaymentAppsClient>(f.tc.ctx().clients().paymentApps);
  }
  // Starts a purchase whose report address is this fixture's own server. The reply arrives under
  // "iap", the name the tests look up.
  void buy(const std::string& order, const std::string& product) {
    f.post("local_tarvex_obj", {{"methodName", "IAP"},
                                {"orderId", order},
                                {"productId", product},
                                {"CBUrl", server.url("/report")},
                                {"callbackMethod", "iap"}});
  }
  // A key that was never written and a list that has been emptied both read as size 0.
  fnd::Value orders() {
    return f.tc.ctx().userDefaults().objectForKey(IAPManager::kOrderArray).value_or(fnd::Value::array());
  }

  BridgeFixture f;
  std::shared_ptr<sdk::CallLog> calls = std::make_shared<sdk::CallLog>();
  LocalHttpServer server;
  std::mutex mutex;
  std::vector<std::string> reports;
  std::string codeState = "0";
  bool failing = false;
};

TEST(PaymentCommands, ProviderPaymentsCheckTheirParametersAndKeepTheCallback) {
  // A null alert means nothing may be shown. slot is the callback name expected in
  // apResultCallback afterwards, and an empty handed means no client may be called.
  struct Case {
    fnd::Value body;
    const char* alert;
    const char* slot;
    const char* handed;
  };
  // The rows also fix the order of the checks. Without a platform the slot stays empty, but weixin
  // without an order already has "cb" in it, so the callback is stored before the order is
  // checked. An unknown platform such as paypal keeps the callback without alert or call. A price
  // of 0 counts as given: that row's alert names only the other two parameters. orderBytes is the
  // length of the order text, 3 for "o=1" and 7 for {"a":1}.
  const Case cases[] = {
      {{{"methodName", "pay"}, {"order", "o"}, {"callbackMethod", "cb"}},
       "缺少支付平台信息，无法支付",
       "",
       ""},
      {{{"methodName", "pay"}, {"paytype", "alipay"}, {"order", "o=1"}, {"callbackMethod", "cb"}},
       nullptr,
       "cb",
       "payapps pay app=alipay orderBytes=3"},
      {{{"methodName", "pay"}, {"paytype", "weixin"}, {"callbackMethod", "cb"}},
       "订单信息为空，无法支付",
       "cb",
       ""},
      {{{"methodName", "pay"}, {"paytype", "paypal"}, {"order", "o"}, {"callbackMethod", "cb"}},
       nullptr,
       "cb",
       ""},
      {{{"methodName", "unipay"}, {"order", "not json"}, {"callback", "u"}},
       "缺少支付平台信息，无法支付",
       "",
       ""},
      {{{"methodName", "unipay"},
        {"order", R"({"provider":"wxpay","orderInfo":"{\"a\":1}"})"},
        {"callback", "u"}},
       nullptr,
       "u",
       "payapps pay app=wxpay orderBytes=7"},
      {{{"methodName", "WXPay"}, {"productName", "Tea"}, {"callbackMethod", "w"}},
       "缺少price,outtradeNo参数,无法完成交易",
       "",
       ""},
      {{{"methodName", "WXPay"}, {"price", 0}, {"callbackMethod", "w"}},
       "缺少productName,outtradeNo参数,无法完成交易",
       "",
       ""},
      {{{"methodName", "WXPay"}, {"productName", "Tea"}, {"price", 0}, {"outtradeNo", "N1"}},
       nullptr,
       "",
       "payapps pay app=wxpost"},
      {{{"methodName", "SetUPPay"}, {"tn", "TN1"}, {"callbackMethod", "up"}},
       nullptr,
       "",
       "payapps pay app=uppay orderBytes=3"},
  };
  for (const auto& c : cases) {
    // A new fixture for each row, so no slot, alert or log entry carries over from the row before.
    PayFixture p;
    p.f.post("local_tarvex_obj", c.body);
    std::string name = fnd::toJson(c.body);
    if (c.alert) {
      auto alert = p.f.presentedAlert();
      ASSERT_TRUE(alert) << name;
      EXPECT_EQ(alert->title(), "提示");
      EXPECT_EQ(alert->message(), c.alert) << name;
    } else {
      EXPECT_TRUE(p.f.nothingShown()) << name;
    }
    EXPECT_EQ(p.f.wrapper->bridgeState().apResultCallback, c.slot) << name;
    // The log is compared by prefix, rfind at position 0, so "payapps pay app=wxpost" passes
    // whatever details follow it. Rows without a call need a completely empty log.
    if (*c.handed)
      EXPECT_EQ(p.calls->text().rfind(c.handed, 0), 0u) << p.calls->text();
    else
      EXPECT_EQ(p.calls->text(), "") << name;
  }
  // With an empty configuration the payment switch is missing, and the command stops at the alert
  // although its parameters are complete.
  PayFixture off(fnd::Value::object());
  off.f.post("local_tarvex_obj", {{"methodName", "pay"}, {"paytype", "alipay"}, {"order", "o"}});
  ASSERT_TRUE(off.f.presentedAlert());
  EXPECT_EQ(off.f.presentedAlert()->message(), "没有开启支付功能");
}

TEST(PaymentCommands, PaymentAppAnswersReachTheirSlots) {
  PayFixture p;
  // Each app answers with its own name, for example "alipay-done", so an answer that lands in the
  // wrong slot shows up as the wrong text.
  for (const char* app : {"alipay", "wxpay", "wxpost", "uppay"})
    p.apps().script().set(app, PeerAnswer::success({{"result", std::string(app) + "-done"}}));
  // Platform names match in upper case too. WEIXIN goes to the wxpay client, while the WXPay
  // command below goes to wxpost.
  p.f.post("local_tarvex_obj",
           {{"methodName", "pay"}, {"paytype", "ALIPAY"}, {"order", "o"}, {"callbackMethod", "a"}});
  p.f.post("local_tarvex_obj",
           {{"methodName", "pay"}, {"paytype", "WEIXIN"}, {"order", "{}"}, {"callbackMethod", "b"}});
  p.f.post("local_tarvex_obj", {{"methodName", "WXPay"},
                                {"productName", "T"},
                                {"price", "1"},
                                {"outtradeNo", "N"},
                                {"callbackMethod", "c"}});
  p.f.post("local_tarvex_obj", {{"methodName", "SetUPPay"}, {"tn", "1"}, {"callbackMethod", "d"}});
  EXPECT_EQ(p.lastReply("a"), "alipay-done");
  EXPECT_EQ(p.lastReply("b"), "wxpay-done");
  EXPECT_EQ(p.lastReply("c"), "wxpost-done");
  EXPECT_EQ(p.lastReply("d"), "uppay-done");
}

TEST(PaymentCommands, IAPAnswersTheReportsVerdictWithOrderProductAndReceipt) {
  // Runs both verdicts: codeState "0" must reach the page as flag "1", and "1" as flag "0".
  for (const char* codeState : {"0", "1"}) {
    PayFixture p;
    p.codeState = codeState;
    p.store().script().set("purchase", PeerAnswer::success({{"receipt", "RECEIPT"}}));
    p.buy("ord-1", "prod-1");
    // The report crosses a real socket, so the reply needs a bounded wait and not just a turn of
    // the loop.
    p.f.tc.loop().waitUntil([&] { return p.lastReply("iap").has_value(); }, 10);
    std::string flag = std::string(codeState) == "0" ? "1" : "0";
    // The receipt comes back in Base64: "RECEIPT" becomes UkVDRUlQVA==.
    EXPECT_EQ(p.lastReply("iap"), flag + ",ord-1,prod-1,UkVDRUlQVA==");
    auto reports = p.reportBodies();
    ASSERT_EQ(reports.size(), 1u);
    // The body is form-encoded, so the two padding signs of the receipt appear as %3D%3D.
    for (const char* field :
         {"orderId=ord-1", "productId=prod-1", "environment=0", "receipt-data=UkVDRUlQVA%3D%3D"})
      EXPECT_NE(reports[0].find(field), std::string::npos) << reports[0];
    EXPECT_EQ(reports[0].find("cburl"), std::string::npos);
    // Both verdicts settle the purchase: the stored record is removed and the transaction finished
    // even when codeState is "1". Only a report that fails to get through is kept, as the launch
    // test below shows.
    EXPECT_EQ(p.orders().size(), 0u);
    EXPECT_EQ(p.store().unfinished(), 0u);
  }
}

TEST(PaymentCommands, UnavailablePurchasesAreNotAnswered) {
  // Three ways to get no purchase: payments are switched off, the store knows no such product, or
  // the purchase itself fails.
  PayFixture refused;
  refused.store().script().setSwitch("canMakePayments", false);
  refused.buy("o", "p");
  PayFixture unknown;
  unknown.store().script().set("products", PeerAnswer::success({{"products", fnd::Value::array()}}));
  unknown.buy("o", "p");
  PayFixture failed;
  failed.store().script().set("purchase", PeerAnswer::failure());
  failed.buy("o", "p");
  // The list holds pointers because a fixture contains a mutex and cannot be copied.
  for (PayFixture* p : {&refused, &unknown, &failed}) {
    // Everything queued runs first; otherwise a missing reply could just be a late one.
    p->f.tc.loop().runUntilIdle();
    EXPECT_FALSE(p->lastReply("iap"));
    EXPECT_TRUE(p->reportBodies().empty());
  }
  // A failed transaction must be finished as well, not left open in the store.
  EXPECT_EQ(failed.store().unfinished(), 0u);
}

TEST(PaymentCommands, RestoreAnswersOncePerRestoredPurchase) {
  PayFixture p;
  // A count of 3 must give three separate replies, not one reply carrying the number.
  p.store().script().set("restore", PeerAnswer::success({{"count", 3}}));
  p.f.post("local_tarvex_obj", {{"methodName", "RestoredIAP"}, {"callbackMethod", "r"}});
  EXPECT_EQ(p.replyCount("r"), 3);
  PayFixture none;
  none.f.post("local_tarvex_obj", {{"methodName", "RestoredIAP"}, {"callbackMethod", "r"}});
  EXPECT_EQ(none.replyCount("r"), 0);
}

// A leftover transaction of an earlier launch keeps its own order; only the
// current order answers the page; every record is posted once.
TEST(PaymentCommands, LeftoverTransactionIsRecordedUnderItsOwnOrder) {
  // The store delivers an old transaction with its own product and order besides the new purchase,
  // so two reports are expected but only one reply.
  PayFixture p;
  p.store().script().set("leftover", PeerAnswer::success({{"productId", "p-old"}, {"orderId", "o-old"}}));
  p.store().script().set("purchase", PeerAnswer::success({{"receipt", "R"}}));
  p.buy("o-new", "p-new");
  p.f.tc.loop().waitUntil([&] { return p.reportBodies().size() == 2 && p.lastReply("iap"); }, 10);
  // Gives a second, unwanted reply the chance to arrive before the replies are counted.
  p.f.tc.loop().runUntilIdle();
  auto reports = p.reportBodies();
  ASSERT_EQ(reports.size(), 2u);
  int old = 0, current = 0;
  for (const auto& r : reports) {
    // Both ids must stand in the same body. The old order reported with the new product would add
    // 0 here.
    old += r.find("orderId=o-old") != std::string::npos && r.find("productId=p-old") != std::string::npos;
    current += r.find("orderId=o-new") != std::string::npos;
  }
  EXPECT_EQ(old, 1);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(p.replyCount("iap"), 1);
  EXPECT_EQ(p.lastReply("iap"), "1,o-new,p-new,Ug==");
}

TEST(PaymentCommands, FailedReportIsKeptAcrossLaunchesAndSentWithTheNextPurchase) {
  // Declared before the launches so that the directory outlives both contexts and the second can
  // find what the first stored.
  TempDir data;
  // Two launches of one installation: a context each on the same sandbox.
  std::vector<std::string> bodies;
  // The server stands outside the loop as well: it has to collect the reports of both launches.
  LocalHttpServer server;
  std::mutex mutex;
  bool failing = true;
  server.server().Post("/report", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    bodies.push_back(req.body);
    if (failing)
      res.status = 500;
    else
      res.set_content(R"({"codeState":"0"})", "application/json");
  });
  server.start();
  for (int run = 0; run < 2; ++run) {
    // The context ends with each pass, so the second launch starts with a new one on the same data
    // path.
    TestContext tc({}, TestContext::testSettings(), data.path());
    auto calls = std::make_shared<sdk::CallLog>();
    auto& loop = tc.loop();
    tc.ctx().clients() = sdk::fakeClients(calls, [&loop](std::function<void()> a) { loop.post(a); });
    sdk::fakeOf<sdk::ScriptedStoreClient>(tc.ctx().clients().store)
        .script()
        .set("purchase", PeerAnswer::success({{"receipt", "R"}}));
    std::vector<std::string> answers;
    auto manager = IAPManager::shareManager();
    // Stands in for the page: this test drives the manager directly and notes the flag and order
    // of each completion.
    manager->complete = [&](bool ok, const std::string&, const std::string& order, const std::string&) {
      answers.push_back(std::string(ok ? "1," : "0,") + order);
    };
    manager->cbUrl = server.url("/report");
    {
      // The handler reads failing under this same mutex, on a server thread.
      std::lock_guard lock(mutex);
      failing = run == 0;
    }
    manager->payForOrderId("o" + std::to_string(run), "p");
    // The second launch sends two reports, the kept one and its own, whose
    // replies may come in either order: wait for both to be settled.
    const std::size_t kept = run == 0 ? 1u : 0u;
    auto stored = [&] {
      return tc.ctx()
          .userDefaults()
          .objectForKey(IAPManager::kOrderArray)
          .value_or(fnd::Value::array())
          .size();
    };
    // The answer and the change to the stored list need not come together, so both are awaited.
    loop.waitUntil([&] { return !answers.empty() && stored() == kept; }, 10);
    loop.runUntilIdle();
    // Exactly one answer per launch. In the second, the resent o0 must stay silent and only o1
    // completes.
    ASSERT_EQ(answers, std::vector<std::string>{(run == 0 ? "0,o0" : "1,o1")});
    EXPECT_EQ(stored(), kept);
    // Waits before the context goes away until the server has all three bodies: o0 refused, o0
    // again, and o1.
    if (run == 1)
      loop.waitUntil(
          [&] {
            std::lock_guard lock(mutex);
            return bodies.size() == 3;
          },
          10);
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(bodies.size(), 3u);
  // o0 must be counted twice, once for each launch; one would mean the kept record was not sent
  // again.
  int o0 = 0;
  for (const auto& b : bodies) o0 += b.find("orderId=o0") != std::string::npos;
  EXPECT_EQ(o0, 2);
}

}  // namespace
}  // namespace qvb::test
