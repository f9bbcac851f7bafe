#pragma once
// The app store's in-app purchase client: product look-ups, the payment
// queue with its transactions, the app's receipt. Answers come on the main
// thread to the observer.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "sdk/Call.h"
#include "sdk/PeerScript.h"

namespace qvb::sdk {

struct StorePayment {
  std::string productIdentifier;
  // The page's order number.
  std::string applicationUsername;
};

struct StoreTransaction {
  enum class State { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };
  State state = State::Purchasing;
  StorePayment payment;
  std::string identifier;
  // The transaction's own receipt text ("...; "environment" = "Sandbox"; ...").
  std::string transactionReceipt;
};

class StoreObserver {
 public:
  virtual ~StoreObserver() = default;
  // The products the store knows of those asked for.
  virtual void productsResponse(const std::vector<std::string>& productIdentifiers) {
    (void)productIdentifiers;
  }
  virtual void requestFailed(const std::string& error) { (void)error; }
  virtual void requestDidFinish() {}
  virtual void updatedTransactions(const std::vector<StoreTransaction>& transactions) { (void)transactions; }
};

class StoreClient {
 public:
  virtual ~StoreClient() = default;
  // Main thread, as every member. Observers are not owned.
  virtual bool canMakePayments() = 0;
  virtual void addTransactionObserver(std::weak_ptr<StoreObserver> observer) = 0;
  virtual void requestProducts(const std::vector<std::string>& identifiers,
                               std::weak_ptr<StoreObserver> request) = 0;
  virtual void addPayment(const StorePayment& payment) = 0;
  virtual void finishTransaction(const StoreTransaction& transaction) = 0;
  virtual void restoreCompletedTransactions() = 0;
  // The app's receipt file; empty when there is none.
  virtual fnd::Bytes appStoreReceipt() = 0;
};

struct StoreCalls {
  static Call requestProducts(const std::vector<std::string>& identifiers);
  static Call addPayment(const StorePayment& payment);
  static Call finishTransaction(const StoreTransaction& transaction);
  static Call restoreCompletedTransactions();
};

// A device whose store refuses payments: nothing is ever bought.
class StandInStoreClient final : public StoreClient {
 public:
  bool canMakePayments() override { return false; }
  void addTransactionObserver(std::weak_ptr<StoreObserver>) override {}
  void requestProducts(const std::vector<std::string>& identifiers,
                       std::weak_ptr<StoreObserver> request) override;
  void addPayment(const StorePayment& payment) override;
  void finishTransaction(const StoreTransaction&) override {}
  void restoreCompletedTransactions() override;
  fnd::Bytes appStoreReceipt() override { return {}; }
};

// Records every call and answers from its script: "products" (a failure
// fails the request; "products": the identifiers known, default those asked
// for), "purchase" (a success purchases, with "receipt" the app's receipt
// and "environment" "Sandbox" or "Production"; a failure or cancel fails the
// transaction), "restore" ("count" restored transactions), "leftover" (a
// purchased transaction of an earlier launch, "productId" and "orderId",
// delivered to the first observer); switch "canMakePayments" (default
// true). Transactions stay in the queue until finished.
class ScriptedStoreClient final : public StoreClient {
 public:
  ScriptedStoreClient(Record record, Deliver deliver = {}, PeerScript script = {})
      : record_(std::move(record)), deliver_(std::move(deliver)), script_(std::move(script)) {}
  static const std::vector<std::string>& kinds();

  PeerScript& script() { return script_; }
  bool canMakePayments() override { return script_.on("canMakePayments", true); }
  void addTransactionObserver(std::weak_ptr<StoreObserver> observer) override;
  void requestProducts(const std::vector<std::string>& identifiers,
                       std::weak_ptr<StoreObserver> request) override;
  void addPayment(const StorePayment& payment) override;
  void finishTransaction(const StoreTransaction& transaction) override;
  void restoreCompletedTransactions() override;
  fnd::Bytes appStoreReceipt() override { return receipt_; }

  // Transactions not finished yet.
  std::size_t unfinished() const { return unfinished_.size(); }

 private:
  void deliverTransactions(std::vector<StoreTransaction> transactions);
  StoreTransaction made(StoreTransaction::State state, StorePayment payment, const PeerAnswer& answer);
  Record record_;
  Deliver deliver_;
  PeerScript script_;
  std::weak_ptr<StoreObserver> observer_;
  fnd::Bytes receipt_;
  std::vector<std::string> unfinished_;
  int serial_ = 0;
};

}  // namespace qvb::sdk
