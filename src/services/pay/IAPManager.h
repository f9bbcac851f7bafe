#pragma once
// In-app purchase for the page: looks the product up, pays with the page's
// order number as the payment's user name, records every purchased
// transaction in the stored order list ("orderArray"), reports the list to
// the page-given addresses and answers the current order with the report's
// verdict; posts the receipt to the store's verification (only logged);
// hands the receipt to the page for each restored purchase. Main thread.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "foundation/Value.h"
#include "sdk/StoreClient.h"

namespace qvb {

class AppContext;

class IAPManager : public sdk::StoreObserver, public std::enable_shared_from_this<IAPManager> {
 public:
  static constexpr const char* kOrderArray = "orderArray";
  // The receipt check's whole limit, in seconds.
  static constexpr double kVerifyTimeout = 50;

  explicit IAPManager(AppContext& ctx) : ctx_(ctx) {}
  // The single manager; made on first use, when it starts observing the
  // store's transactions.
  static std::shared_ptr<IAPManager> shareManager();

  void payForOrderId(const std::string& orderId, const std::string& productId);
  void restoreCompletedTransactions();

  // The report address of the purchases started from now on.
  std::string cbUrl;
  // Success, product identifier, order identifier, receipt text.
  std::function<void(bool, const std::string&, const std::string&, const std::string&)> complete;
  std::function<void(const std::string& receipt)> transactionComplete;

  void productsResponse(const std::vector<std::string>& productIdentifiers) override;
  void requestFailed(const std::string& error) override;
  void requestDidFinish() override;
  void updatedTransactions(const std::vector<sdk::StoreTransaction>& transactions) override;

  // Reports every stored record not in flight; a record without a report
  // address takes the current one, or waits for a later report.
  void getApplePayDataToServerRequset();
  // The verification endpoint's base for a transaction's receipt text.
  std::string environmentForReceipt(const std::string& receipt) const;

  const std::string& orderIdentifier() const { return orderIdentifier_; }
  const std::string& productIdentifier() const { return productIdentifier_; }

 private:
  void start();
  void completeTransaction(const sdk::StoreTransaction& transaction);
  void completeRestored();
  void verify(const std::string& host);
  std::string receiptText();
  fnd::Value storedOrders() const;
  void storeOrders(fnd::Value orders);
  void answer(const fnd::Value& record, bool success);

  AppContext& ctx_;
  std::string orderIdentifier_;
  std::string productIdentifier_;
  std::string transactionStr_;
  // The report address each order of this launch was bought with.
  std::map<std::string, std::string> cbUrlOfOrder_;
  // Records ("completeDate") whose report is on its way.
  std::set<std::string> inFlight_;
  bool started_ = false;
  friend struct IAPManagerHolder;
};

}  // namespace qvb
