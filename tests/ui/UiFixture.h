#pragma once
// A UI context on a virtual run loop, with the trace captured.

#include <gtest/gtest.h>

#include <memory>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "support/LogCapture.h"
#include "ui/UIContext.h"

namespace qvb::ui::test {

class UiTest : public ::testing::Test {
 protected:
  explicit UiTest(const char* profile = nullptr) {
    UIContext::Options options;
    if (profile) options.profile = *DeviceProfile::named(profile);
    options.notifications = &notifications;
    ctx = std::make_unique<UIContext>(loop, options);
    scope = std::make_unique<UIContext::Scope>(*ctx);
  }
  ~UiTest() override {
    scope.reset();
    ctx.reset();
  }

  fnd::VirtualRunLoop loop;
  fnd::NotificationCenter notifications;
  std::unique_ptr<UIContext> ctx;
  std::unique_ptr<UIContext::Scope> scope;
  qvb::test::LogCapture traces{qvb::test::LogCapture::Trace};
};

}  // namespace qvb::ui::test
