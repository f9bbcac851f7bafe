#pragma once
// The entry points of the outside payment providers (Alipay, WeChat Pay,
// UnionPay). They hand each order to the payment apps' client; a result
// that comes back goes to the block of its kind. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "sdk/WeChatClient.h"

namespace qvb {

class AppContext;

class AboutRm {
 public:
  using Finish = std::function<void(const std::string& result)>;

  explicit AboutRm(AppContext& ctx) : ctx_(ctx) {}
  static AboutRm& sharedwap();

  // Alipay: the order text; `sucessBlock` gets the result.
  static void jsap(const std::string& order, Finish sucessBlock);
  // WeChat Pay: the order dictionary; the result goes to SharedwapFinish.
  void jswap(const fnd::Value& order);
  // "WXPay": the whole body; the result goes to SharedwapFinish.
  void wwPost(const fnd::Value& order);
  // UnionPay: the transaction number; the result goes to UPPayFinish.
  void jsUPPayWithTn(const std::string& tn);

  // The open-URL chain's questions: no provider takes an address back here.
  static bool apCallbackURL(const std::string&) { return false; }
  static bool UPPayCallbackURL(const std::string&) { return false; }
  // The payment wrapper's WeChat delegate: none takes WeChat's answers here.
  static std::weak_ptr<sdk::WeChatDelegate> omg() { return {}; }

  Finish SharedwapFinish;
  Finish UPPayFinish;

 private:
  AppContext& ctx_;
};

}  // namespace qvb
