/*
 * Takes a purchase from product lookup to a reported order. The store's answers arrive through the
 * observer methods: a listed product is paid for, and a purchased transaction becomes a record in
 * the user defaults before it is finished. Records are then posted to their report addresses and
 * removed once a JSON object comes back, so one that could not be reported stays for a later call.
 */
#include "services/pay/IAPManager.h"

#include <chrono>
#include <cstdio>

#include "core/AppContext.h"
#include "foundation/Crypto.h"
#include "foundation/Log.h"
#include "foundation/Value.h"
#include "shell/DataRequest.h"

namespace qvb {

// Keeps the manager in a shared_ptr inside the app's context, because weak_from_this gives an
// empty pointer for an object no shared_ptr owns.
struct IAPManagerHolder {
  explicit IAPManagerHolder(AppContext& ctx) : manager(std::make_shared<IAPManager>(ctx)) {}
  std::shared_ptr<IAPManager> manager;
};

namespace {

// Seconds since 1970 with six decimals. The text also serves as a record's identity, in inFlight_
// and when a reported record is removed.
std::string nowStamp() {
  double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char text[32];
  std::snprintf(text, sizeof text, "%f", seconds);
  return text;
}

std::string textOf(const fnd::Value& record, const char* key) {
  return fnd::textOrEmpty(fnd::member(record, key));
}

}  // namespace

std::shared_ptr<IAPManager> IAPManager::shareManager() {
  auto& manager = AppContext::current().shared<IAPManagerHolder>().manager;
  // Not done in the constructor, where weak_from_this would still be empty. started_ makes the
  // repeated calls harmless.
  manager->start();
  return manager;
}

void IAPManager::start() {
  if (started_) return;
  started_ = true;
  ctx_.clients().store->addTransactionObserver(weak_from_this());
}

void IAPManager::payForOrderId(const std::string& orderId, const std::string& productId) {
  auto& store = *ctx_.clients().store;
  if (!store.canMakePayments()) {
    fnd::log("not");
    return;
  }
  // Both identifiers are set before the request because productsResponse pays with them and answer
  // compares against them. A second call replaces them, so only the latest order can still answer
  // the page.
  orderIdentifier_ = orderId;
  productIdentifier_ = productId;
  // Remembered per order, so a later change of cbUrl does not redirect the report of this
  // purchase.
  cbUrlOfOrder_[orderId] = cbUrl;
  store.requestProducts({productId}, weak_from_this());
}

void IAPManager::restoreCompletedTransactions() { ctx_.clients().store->restoreCompletedTransactions(); }

void IAPManager::productsResponse(const std::vector<std::string>& productIdentifiers) {
  if (productIdentifiers.empty()) {
    fnd::log("nothing");
    return;
  }
  bool found = false;
  for (const auto& id : productIdentifiers) found = found || id == productIdentifier_;
  if (!found) {
    fnd::log("in-app purchase: the store does not list " + productIdentifier_);
    return;
  }
  // The order number travels with the payment and comes back as applicationUsername, from which
  // completeTransaction rebuilds the record.
  ctx_.clients().store->addPayment({productIdentifier_, orderIdentifier_});
}

void IAPManager::requestFailed(const std::string& error) { fnd::log("error:" + error); }

void IAPManager::requestDidFinish() { fnd::log("信息反馈结束"); }

void IAPManager::updatedTransactions(const std::vector<sdk::StoreTransaction>& transactions) {
  using State = sdk::StoreTransaction::State;
  for (const auto& t : transactions) {
    switch (t.state) {
      case State::Purchasing:
        fnd::log("商品添加进列表");
        break;
      case State::Purchased:
        // This case does not finish the transaction here: completeTransaction does so itself,
        // after storing the record.
        completeTransaction(t);
        fnd::log("交易完成");
        break;
      case State::Failed:
        ctx_.clients().store->finishTransaction(t);
        break;
      case State::Restored:
        ctx_.clients().store->finishTransaction(t);
        completeRestored();
        break;
      case State::Deferred:
        break;
    }
  }
}

std::string IAPManager::receiptText() {
  fnd::Bytes receipt = ctx_.clients().store->appStoreReceipt();
  return fnd::base64Encode(std::string_view(reinterpret_cast<const char*>(receipt.data()), receipt.size()));
}

// Strips blanks and quotes, then looks at the third field between semicolons. For example { "a" =
// "1"; "b" = "2"; "environment" = "Sandbox"; } becomes {a=1;b=2;environment=Sandbox;} and selects
// the sandbox host. The field must be third: in another place, or with fewer than two semicolons,
// the ordinary host is returned.
std::string IAPManager::environmentForReceipt(const std::string& receipt) const {
  std::string text;
  for (std::size_t i = 0; i < receipt.size(); ++i) {
    char c = receipt[i];
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ' || c == '"') continue;
    text += c;
  }
  std::size_t first = text.find(';');
  std::size_t second = first == std::string::npos ? first : text.find(';', first + 1);
  std::string third;
  // Without a closing semicolon find gives npos; the length is then huge and substr stops at the
  // end of the text.
  if (second != std::string::npos) third = text.substr(second + 1, text.find(';', second + 1) - second - 1);
  return third == "environment=Sandbox" ? ctx_.settings().receiptSandboxHost : ctx_.settings().receiptHost;
}

void IAPManager::completeTransaction(const sdk::StoreTransaction& transaction) {
  // Set first, since both the record below and verify read it.
  transactionStr_ = receiptText();
  std::string host = environmentForReceipt(transaction.transactionReceipt);
  // The record belongs to the transaction's own order, also one left from
  // an earlier launch; its report address is that order's, else the
  // current one.
  const std::string& orderId = transaction.payment.applicationUsername;
  auto known = cbUrlOfOrder_.find(orderId);
  fnd::Value record = {{"environment", "0"}, {"completeDate", nowStamp()}};
  std::string address = known != cbUrlOfOrder_.end() ? known->second : cbUrl;
  if (!address.empty()) record["cburl"] = address;
  if (!orderId.empty()) record["orderId"] = orderId;
  if (!transaction.payment.productIdentifier.empty())
    record["productId"] = transaction.payment.productIdentifier;
  if (!transactionStr_.empty()) record["receipt-data"] = transactionStr_;
  fnd::Value orders = storedOrders();
  orders.push_back(record);
  // Stored before the transaction is finished: the store offers an unfinished transaction again,
  // but not a finished one, so the other order could lose a purchase if the app stopped in
  // between.
  storeOrders(std::move(orders));
  ctx_.clients().store->finishTransaction(transaction);
  getApplePayDataToServerRequset();
  verify(host);
}

void IAPManager::getApplePayDataToServerRequset() {
  fnd::Value orders = storedOrders();
  bool changed = false;
  for (auto& record : orders) {
    std::string stamp = textOf(record, "completeDate");
    // A record already being posted is skipped, so calling this again, as each new purchase does,
    // sends no second copy.
    if (inFlight_.count(stamp)) continue;
    if (textOf(record, "cburl").empty()) {
      if (cbUrl.empty()) continue;
      record["cburl"] = cbUrl;
      changed = true;
    }
    // The address only steers the request and is left out of the fields sent.
    fnd::Value fields = record;
    fields.erase("cburl");
    inFlight_.insert(stamp);
    std::weak_ptr<IAPManager> weak = weak_from_this();
    DataRequest().PostForUrl(
        textOf(record, "cburl"), fields,
        [weak, record](auto, const fnd::Value& reply) {
          auto self = weak.lock();
          if (!self) return;
          std::string stamp = textOf(record, "completeDate");
          self->inFlight_.erase(stamp);
          // An answer that is no object leaves the record stored, and with its stamp out of
          // inFlight_ the next call posts it again.
          if (!reply.is_object()) {
            self->answer(record, false);
            return;
          }
          fnd::Value kept = fnd::Value::array();
          // The list is read afresh because purchases may have been added since the post. The
          // record goes whatever codeState says; "0" only decides the success told to the page.
          for (const auto& r : self->storedOrders())
            if (textOf(r, "completeDate") != stamp) kept.push_back(r);
          self->storeOrders(std::move(kept));
          self->answer(record, fnd::textValue(fnd::member(reply, "codeState")) == "0");
        },
        [weak, record](auto, const fnd::HttpError& error) {
          auto self = weak.lock();
          if (!self) return;
          self->inFlight_.erase(textOf(record, "completeDate"));
          fnd::log("in-app purchase: the report failed: " + error.message);
          self->answer(record, false);
        });
  }
  if (changed) storeOrders(std::move(orders));
}

// Only the current order's record answers the page, with its own values.
void IAPManager::answer(const fnd::Value& record, bool success) {
  // Records of other orders, such as those left from an earlier launch, are reported without
  // calling the page's block.
  if (!complete || textOf(record, "orderId") != orderIdentifier_ ||
      textOf(record, "productId") != productIdentifier_)
    return;
  complete(success, textOf(record, "productId"), textOf(record, "orderId"), textOf(record, "receipt-data"));
}

void IAPManager::verify(const std::string& host) {
  fnd::HttpRequest request;
  request.method = "POST";
  request.url = host + "/verifyReceipt";
  request.timeout = kVerifyTimeout;
  // The Base64 alphabet has no quote or backslash, so the receipt needs no escaping inside the
  // JSON string.
  request.body = "{\"receipt-data\" : \"" + transactionStr_ + "\"}";
  ctx_.httpClient().send(std::move(request), [](auto, const fnd::HttpResult& result) {
    if (result.ok())
      fnd::log("in-app purchase: verification answered " + std::to_string(result.response->status));
    else
      fnd::log("验证购买过程中发生错误，错误信息：" + result.error->message);
  });
}

void IAPManager::completeRestored() {
  if (transactionComplete) transactionComplete(receiptText());
}

fnd::Value IAPManager::storedOrders() const {
  auto value = ctx_.userDefaults().objectForKey(kOrderArray);
  // A missing value or one of another type counts as an empty list, so callers can append and loop
  // without checks.
  return value && value->is_array() ? *value : fnd::Value::array();
}

void IAPManager::storeOrders(fnd::Value orders) {
  ctx_.userDefaults().setObject(kOrderArray, std::move(orders));
}

}  // namespace qvb
