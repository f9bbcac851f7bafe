/*
 * Turns in-app purchase calls into trace entries and, in the scripted client, into answers. A
 * request is written down through a StoreCalls builder first, then the script's answer for its
 * kind decides what follows. made() builds the transactions and is where the serial number, the
 * app receipt and the queue of unfinished ones grow or change; deliverTransactions() hands them to
 * the registered observer. An observer has to be added before a payment or restore, or the
 * resulting transactions reach nobody.
 */
#include "sdk/StoreClient.h"

#include <algorithm>

namespace qvb::sdk {

namespace {

// The comma depends on text already having content: {"a", "b"} gives "a,b", no words give "", and
// {"", "b"} gives just "b".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += (text.empty() ? "" : ",") + w;
  return text;
}

}  // namespace

Call StoreCalls::requestProducts(const std::vector<std::string>& identifiers) {
  return Call("store", "products").arg("identifiers", joined(identifiers));
}

Call StoreCalls::addPayment(const StorePayment& payment) {
  return Call("store", "pay")
      .arg("product", payment.productIdentifier)
      .arg("user", payment.applicationUsername);
}

Call StoreCalls::finishTransaction(const StoreTransaction& transaction) {
  return Call("store", "finish").arg("transaction", transaction.identifier);
}

Call StoreCalls::restoreCompletedTransactions() { return Call("store", "restore"); }

// The observer is dropped here, so the caller gets neither a response nor requestDidFinish.
void StandInStoreClient::requestProducts(const std::vector<std::string>& identifiers,
                                         std::weak_ptr<StoreObserver>) {
  announce(StoreCalls::requestProducts(identifiers), "refused; payments not allowed");
}

void StandInStoreClient::addPayment(const StorePayment& payment) {
  announce(StoreCalls::addPayment(payment), "refused; payments not allowed");
}

void StandInStoreClient::restoreCompletedTransactions() {
  announce(StoreCalls::restoreCompletedTransactions(), "nothing to restore");
}

const std::vector<std::string>& ScriptedStoreClient::kinds() {
  static const std::vector<std::string> names{"products", "purchase", "restore", "leftover"};
  return names;
}

void ScriptedStoreClient::addTransactionObserver(std::weak_ptr<StoreObserver> observer) {
  // Has to be read before the assignment below. expired() holds for a pointer never set and also
  // once the earlier observer has gone.
  bool first = observer_.expired();
  observer_ = std::move(observer);
  PeerAnswer leftover = script_.answer("leftover");
  if (!first || leftover.result != PeerAnswer::Result::Success) return;
  deliverTransactions({made(StoreTransaction::State::Purchased,
                            {leftover.text("productId"), leftover.text("orderId")}, leftover)});
}

void ScriptedStoreClient::requestProducts(const std::vector<std::string>& identifiers,
                                          std::weak_ptr<StoreObserver> request) {
  record_(StoreCalls::requestProducts(identifiers));
  PeerAnswer a = script_.answer("products");
  // An unscripted request counts as a success that knows all identifiers asked for. Only Failure
  // fails the request further down, so Cancel still answers with products.
  if (a.result == PeerAnswer::Result::Nothing && !fnd::member(a.values, "products"))
    a = PeerAnswer::success();
  std::vector<std::string> known = identifiers;
  // A scripted list replaces the identifiers asked for: {"a", "b"} with the list ["b", 7] leaves
  // {"b"}, and an empty list leaves none.
  if (const fnd::Value* list = fnd::member(a.values, "products"); list && list->is_array()) {
    known.clear();
    for (const auto& id : *list)
      if (id.is_string()) known.push_back(id.get<std::string>());
  }
  bool failed = a.result == PeerAnswer::Result::Failure;
  deliverWith(deliver_, [request, known, failed] {
    auto r = request.lock();
    if (!r) return;
    if (failed)
      r->requestFailed("the store is unreachable");
    else
      r->productsResponse(known);
    r->requestDidFinish();
  });
}

// Has side effects beyond the returned value, so call it once per transaction: it uses up a serial
// number, may replace the app's receipt and may add to unfinished_.
StoreTransaction ScriptedStoreClient::made(StoreTransaction::State state, StorePayment payment,
                                           const PeerAnswer& answer) {
  StoreTransaction t;
  t.state = state;
  t.payment = std::move(payment);
  t.identifier = "t" + std::to_string(++serial_);
  std::string environment = answer.text("environment").empty() ? "Sandbox" : answer.text("environment");
  t.transactionReceipt =
      "{\n\t\"signature\" = \"AbC\";\n\t\"purchase-info\" = \"xyz\";\n\t\"environment\" = \"" + environment +
      "\";\n}";
  std::string receipt = answer.text("receipt");
  // Without a scripted receipt the one from an earlier answer stays.
  if (!receipt.empty()) receipt_.assign(receipt.begin(), receipt.end());
  if (state == StoreTransaction::State::Purchased || state == StoreTransaction::State::Restored)
    unfinished_.push_back(t.identifier);
  return t;
}

void ScriptedStoreClient::addPayment(const StorePayment& payment) {
  record_(StoreCalls::addPayment(payment));
  PeerAnswer a = script_.answer("purchase");
  if (a.result == PeerAnswer::Result::Nothing) return;
  StoreTransaction purchasing = made(StoreTransaction::State::Purchasing, payment, a);
  // Both transactions exist before either is delivered, so an observer finishing the purchase from
  // its callback finds it in unfinished_. On a fresh client a success gives t1 Purchasing and t2
  // Purchased, and only t2 waits to be finished. Cancel ends as Failed.
  StoreTransaction end = made(a.result == PeerAnswer::Result::Success ? StoreTransaction::State::Purchased
                                                                      : StoreTransaction::State::Failed,
                              payment, a);
  deliverTransactions({purchasing});
  deliverTransactions({end});
}

void ScriptedStoreClient::finishTransaction(const StoreTransaction& transaction) {
  record_(StoreCalls::finishTransaction(transaction));
  // An identifier that is not queued removes nothing.
  unfinished_.erase(std::remove(unfinished_.begin(), unfinished_.end(), transaction.identifier),
                    unfinished_.end());
}

void ScriptedStoreClient::restoreCompletedTransactions() {
  record_(StoreCalls::restoreCompletedTransactions());
  PeerAnswer a = script_.answer("restore");
  if (a.result != PeerAnswer::Result::Success) return;
  long long count = fnd::integerValue(fnd::member(a.values, "count"));
  std::vector<StoreTransaction> restored;
  // A count of 2 makes two transactions with empty payments, delivered together; zero or less
  // delivers nothing.
  for (long long i = 0; i < count; ++i) restored.push_back(made(StoreTransaction::State::Restored, {}, a));
  if (!restored.empty()) deliverTransactions(std::move(restored));
}

void ScriptedStoreClient::deliverTransactions(std::vector<StoreTransaction> transactions) {
  // The observer is captured weakly as it is now, so replacing it later does not redirect a
  // delivery already under way.
  deliverWith(deliver_, [observer = observer_, transactions = std::move(transactions)] {
    if (auto o = observer.lock()) o->updatedTransactions(transactions);
  });
}

}  // namespace qvb::sdk
