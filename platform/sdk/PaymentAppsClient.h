#pragma once
// The payment apps (Alipay, WeChat Pay, UnionPay) that the provider payment
// entry points hand their orders to. A result text comes back later, on the
// main thread, through the completion of the order.

#include <functional>
#include <string>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

class PaymentAppsClient {
 public:
  // The payment app's result text.
  using Result = std::function<void(const std::string& result)>;
  enum class App { Alipay, WeChatPay, WeChatPayPost, UnionPay };

  virtual ~PaymentAppsClient() = default;
  // `order`: a text (Alipay, UnionPay's transaction number) or a dictionary
  // (WeChat Pay). Main thread.
  virtual void pay(App app, const fnd::Value& order, Result result) = 0;
};

struct PaymentAppsCalls {
  static Call pay(PaymentAppsClient::App app, const fnd::Value& order);
};

// No payment app is installed: orders go nowhere and nothing answers.
class StandInPaymentAppsClient final : public PaymentAppsClient {
 public:
  void pay(App app, const fnd::Value& order, Result result) override;
};

// Records every order and answers from its script: "alipay", "wxpay",
// "wxpost" and "uppay", each a success with "result" (the result text).
class ScriptedPaymentAppsClient final : public PaymentAppsClient {
 public:
  ScriptedPaymentAppsClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  void pay(App app, const fnd::Value& order, Result result) override;

 private:
  Record record_;
  Deliver deliver_;
  PeerScript script_;
};

}  // namespace qvb::sdk
