#include "launch/AppDelegate.h"

#include "bridge/AppDelegateFields.h"
#include "core/AppContext.h"
#include "core/ConfigStore.h"

namespace qvb {

AppDelegate& AppDelegate::shared() { return AppContext::current().shared<AppDelegate>(); }

AppDelegate::AppDelegate(AppContext& ctx) : ctx_(ctx) {
  // The bridge, below us, writes the fields pages set through these.
  auto& fields = ctx.shared<AppDelegateFields>();
  // Through the context, never `this`: the two go in no fixed order.
  fields.setBrightness = [&ctx](bool preserve, double brightness) {
    auto& app = ctx.shared<AppDelegate>();
    app.preserveAppB = preserve;
    app.appBrightness = brightness;
  };
  fields.setAudioPlayBG = [&ctx](bool on) { ctx.shared<AppDelegate>().AudioPlayBG = on; };
}

AppDelegate::~AppDelegate() { stopRamp(); }

const fnd::Value* AppDelegate::plistDic() const { return ctx_.shared<ConfigStore>().dic(); }

const fnd::Value* AppDelegate::setPlistDic(fnd::Value dic) {
  return ctx_.shared<ConfigStore>().store(std::move(dic));
}

}  // namespace qvb
