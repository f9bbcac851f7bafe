/*
 * Checks payment orders from the page, hands them to the purchase manager or the payment apps, and
 * answers the page when a result arrives. Finish handlers sit on shared objects, so a later
 * payment of the same kind replaces the handler of an earlier one. The pay and unipay commands
 * also keep the callback name in the host's bridge state, and a WeChat result looks it up there on
 * arrival. The other payments answer through the call or the callback name they captured at the
 * start.
 */
#include "bridge/PaymentCommands.h"

#include "bridge/BridgeAlerts.h"
#include "bridge/BridgeHost.h"
#include "foundation/Text.h"
#include "services/pay/AboutRm.h"
#include "services/pay/IAPManager.h"

namespace qvb {

namespace {

constexpr const char* kNoPlatform = "缺少支付平台信息，无法支付";

void alert(const CommandCall& call, const std::string& message) {
  if (auto host = call.lockHost()) showBridgeAlert(*host, message, AlertForm::AlertController);
}

// Gives nullopt for absent text, for text that is not JSON and for JSON that is not an object,
// such as "[1]" or "5", so callers need just one test.
std::optional<fnd::Value> objectOf(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = fnd::parseJson(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// A reply to the host's current payment callback, read when the result
// comes.
void replyToSlot(const CommandCall& call, const std::string& result) {
  // The name is looked up now, not when the payment began: if a second payment has stored "b" over
  // "a" in the meantime, this result goes to "b".
  auto host = call.lockHost();
  if (!host) return;
  CommandCall slot = call;
  // The body is replaced in a copy, so the reply goes to the slot's callback and not to the one
  // the captured call was made with.
  slot.body = {{"callbackMethod", host->bridgeState().apResultCallback}};
  slot.command = findBridgeCommand("pay");
  slot.reply(result);
}

void setSharedwapFinishToSlot(const CommandCall& call) {
  AboutRm::sharedwap().SharedwapFinish = [call](const std::string& result) { replyToSlot(call, result); };
}

}  // namespace

void PaymentCommands::IAP(const CommandCall& call) {
  auto manager = IAPManager::shareManager();
  // The handler and the address are set before the purchase starts, so both are in place when it
  // ends.
  manager->complete = [call](bool success, const std::string& product, const std::string& order,
                             const std::string& receipt) {
    // The reply puts the order before the product, the reverse of the handler's parameters:
    // success with product "coin", order "A1" and receipt "R" reads "1,A1,coin,R".
    call.reply(std::string(success ? "1" : "0") + "," + order + "," + product + "," + receipt);
  };
  manager->cbUrl = call.textForm("CBUrl").value_or("");
  manager->payForOrderId(call.textForm("orderId").value_or(""), call.textForm("productId").value_or(""));
}

void PaymentCommands::RestoredIAP(const CommandCall& call) {
  auto manager = IAPManager::shareManager();
  manager->restoreCompletedTransactions();
  manager->transactionComplete = [call](const std::string& receipt) {
    call.reply(std::string(fnd::trimWhitespaceAndNewlines(receipt)));
  };
}

void PaymentCommands::pay(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  // Upper case lets "alipay" and "AliPay" both match the names compared below.
  std::string type = fnd::asciiUppercase(call.textForm("paytype").value_or(""));
  if (type.empty()) {
    alert(call, kNoPlatform);
    return;
  }
  // The slot changes as soon as a type is known, before the order is checked.
  host->bridgeState().apResultCallback = call.callbackMethod();
  std::string order = call.textForm("order").value_or("");
  if (order.empty()) {
    alert(call, "订单信息为空，无法支付");
    return;
  }
  if (type == "ALIPAY") {
    // This result keeps the callback name passed here, so a later change of the slot does not
    // redirect it.
    jsrm(call, order, call.callbackMethod());
  } else if (type == "WEIXIN") {
    // A non-JSON order is handed over as no order at all.
    AboutRm::sharedwap().jswap(objectOf(order).value_or(fnd::Value()));
    setSharedwapFinishToSlot(call);
  }
}

void PaymentCommands::unipay(const CommandCall& call) {
  auto host = call.lockHost();
  if (!host) return;
  // Text that is not a JSON object leaves the provider empty and so ends in the same alert as a
  // missing provider.
  auto order = objectOf(call.text("order"));
  std::string provider = order ? fnd::textOrEmpty(fnd::member(*order, "provider")) : "";
  if (provider.empty()) {
    alert(call, kNoPlatform);
    return;
  }
  host->bridgeState().apResultCallback = call.callbackMethod();
  if (provider != "wxpay") return;
  // The order information is JSON text inside the order's JSON, so it is parsed a second time.
  AboutRm::sharedwap().jswap(
      objectOf(fnd::textValue(fnd::member(*order, "orderInfo"))).value_or(fnd::Value()));
  setSharedwapFinishToSlot(call);
}

void PaymentCommands::WXPay(const CommandCall& call) {
  // Gathers the absent or empty keys for one alert: without a price and a trade number the list
  // reads "price,outtradeNo".
  std::string missing;
  for (const char* key : {"productName", "price", "outtradeNo"})
    if (call.textForm(key).value_or("").empty()) missing += (missing.empty() ? "" : ",") + std::string(key);
  if (!missing.empty()) {
    alert(call, "缺少" + missing + "参数,无法完成交易");
    return;
  }
  AboutRm::sharedwap().wwPost(call.body);
  // Takes the same handler slot as the pay command, but answers this call directly without reading
  // the host's stored callback.
  AboutRm::sharedwap().SharedwapFinish = [call](const std::string& result) { call.reply(result); };
}

void PaymentCommands::SetUPPay(const CommandCall& call) {
  AboutRm::sharedwap().UPPayFinish = [call](const std::string& result) { call.reply(result); };
  uppayWithTn(call, call.textForm("tn").value_or(""));
}

void PaymentCommands::jsrm(const CommandCall& call, const std::string& order, const std::string& callback) {
  // The answer carries the given callback and the "pay" command whatever the original call held,
  // so jsrm can be used with any call that reaches the host.
  AboutRm::jsap(order, [call, callback](const std::string& result) {
    CommandCall answer = call;
    answer.body = {{"callbackMethod", callback}};
    answer.command = findBridgeCommand("pay");
    answer.reply(result);
  });
}

void PaymentCommands::uppayWithTn(const CommandCall&, const std::string& tn) {
  AboutRm::sharedwap().jsUPPayWithTn(tn);
}

}  // namespace qvb
