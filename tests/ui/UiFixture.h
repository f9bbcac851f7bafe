#pragma once
// A UI context on a virtual run loop, with the trace captured.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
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
    fnd::setTraceSink([this](std::string_view line) { traces.emplace_back(line); });
  }
  ~UiTest() override {
    fnd::setTraceSink({});
    scope.reset();
    ctx.reset();
  }

  fnd::VirtualRunLoop loop;
  fnd::NotificationCenter notifications;
  std::unique_ptr<UIContext> ctx;
  std::unique_ptr<UIContext::Scope> scope;
  std::vector<std::string> traces;
};

}  // namespace qvb::ui::test
