#pragma once
// The payment commands: in-app purchase and its restore, and the provider
// payments, which check their parameters and hand the order to the payment
// apps; a provider's result answers the page's payment callback slot.

#include <string>

#include "bridge/BridgeCommands.h"

namespace qvb {

class PaymentCommands {
 public:
  PaymentCommands() = delete;

  static void IAP(const CommandCall& call);
  static void RestoredIAP(const CommandCall& call);
  static void pay(const CommandCall& call);
  static void unipay(const CommandCall& call);
  static void WXPay(const CommandCall& call);
  static void SetUPPay(const CommandCall& call);

  // The wrapper's operations of the same names.
  static void jsrm(const CommandCall& call, const std::string& order, const std::string& callback);
  static void uppayWithTn(const CommandCall& call, const std::string& tn);
};

}  // namespace qvb
