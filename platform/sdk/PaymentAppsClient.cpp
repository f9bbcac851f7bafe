#include "sdk/PaymentAppsClient.h"

namespace qvb::sdk {

namespace {

const char* kindOf(PaymentAppsClient::App app) {
  switch (app) {
    case PaymentAppsClient::App::Alipay:
      return "alipay";
    case PaymentAppsClient::App::WeChatPay:
      return "wxpay";
    case PaymentAppsClient::App::WeChatPayPost:
      return "wxpost";
    case PaymentAppsClient::App::UnionPay:
      return "uppay";
  }
  // Reached only by a value outside the enumerators handled above.
  return "unknown";
}

}  // namespace

// An order is written by its size: it may carry signed payment data.
Call PaymentAppsCalls::pay(PaymentAppsClient::App app, const fnd::Value& order) {
  // A text order is measured as it is, without JSON quotes: "abc" counts 3 bytes, not 5.
  std::string text = order.is_string() ? order.get<std::string>() : fnd::toJson(order);
  return Call("payapps", "pay")
      .arg("app", kindOf(app))
      .arg("orderBytes", static_cast<long long>(text.size()));
}

void StandInPaymentAppsClient::pay(App app, const fnd::Value& order, Result) {
  announce(PaymentAppsCalls::pay(app, order), "dropped; no payment app");
}

const std::vector<std::string>& ScriptedPaymentAppsClient::kinds() {
  static const std::vector<std::string> names{"alipay", "wxpay", "wxpost", "uppay"};
  return names;
}

void ScriptedPaymentAppsClient::pay(App app, const fnd::Value& order, Result result) {
  record_(PaymentAppsCalls::pay(app, order));
  PeerAnswer a = script_.answer(kindOf(app));
  // Any outcome but Success leaves the completion uncalled. An empty completion is caught here
  // too, since calling one would throw.
  if (a.result != PeerAnswer::Result::Success || !result) return;
  deliverWith(deliver_, [result, text = a.text("result")] { result(text); });
}

}  // namespace qvb::sdk
