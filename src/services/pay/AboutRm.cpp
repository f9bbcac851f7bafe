/*
 * Passes payment orders to the payment apps' client, one call per provider. The Alipay call
 * carries its own result block, while the others answer through the public blocks SharedwapFinish
 * and UPPayFinish, which the caller sets on the shared object.
 */
#include "services/pay/AboutRm.h"

#include "core/AppContext.h"

namespace qvb {

AboutRm& AboutRm::sharedwap() { return AppContext::current().shared<AboutRm>(); }

void AboutRm::jsap(const std::string& order, Finish sucessBlock) {
  // Being static, this has no ctx_ and goes through the current app's context.
  AppContext::current().clients().paymentApps->pay(sdk::PaymentAppsClient::App::Alipay, order,
                                                   std::move(sucessBlock));
}

// The block is read when the answer comes, so the last command's wins.
void AboutRm::jswap(const fnd::Value& order) {
  ctx_.clients().paymentApps->pay(sdk::PaymentAppsClient::App::WeChatPay, order,
                                  [this](const std::string& result) {
                                    // Calling an empty std::function throws, hence the test. The
                                    // block captures a plain this, so the object must outlive the
                                    // payment.
                                    if (SharedwapFinish) SharedwapFinish(result);
                                  });
}

void AboutRm::wwPost(const fnd::Value& order) {
  ctx_.clients().paymentApps->pay(sdk::PaymentAppsClient::App::WeChatPayPost, order,
                                  [this](const std::string& result) {
                                    if (SharedwapFinish) SharedwapFinish(result);
                                  });
}

void AboutRm::jsUPPayWithTn(const std::string& tn) {
  ctx_.clients().paymentApps->pay(sdk::PaymentAppsClient::App::UnionPay, tn,
                                  [this](const std::string& result) {
                                    if (UPPayFinish) UPPayFinish(result);
                                  });
}

}  // namespace qvb
