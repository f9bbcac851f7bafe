/*
 * Owns one app context's screen, application and pasteboard, and publishes the current context
 * through a process-wide pointer that Scope swaps and restores. Layout requests are gathered into
 * one posted pass over the application's windows.
 */
#include "ui/UIContext.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ImageLoader.h"
#include "ui/Pasteboard.h"
#include "ui/PhotoLibrary.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace qvb::ui {

namespace {
std::atomic<UIContext*> g_current{nullptr};
}

UIContext::UIContext(fnd::RunLoop& runLoop, Options options)
    : runLoop_(runLoop),
      notifications_(options.notifications),
      bundle_(options.bundle),
      screen_(std::make_unique<Screen>(std::move(options.profile))),
      application_(std::make_unique<Application>(*this)),
      pasteboard_(std::make_unique<Pasteboard>()),
      alive_(std::make_shared<bool>(true)) {}

UIContext::UIContext(fnd::RunLoop& runLoop) : UIContext(runLoop, Options{}) {}

UIContext::~UIContext() {
  *alive_ = false;
  // Windows hold controllers whose teardown may still ask for the context.
  Scope scope(*this);
  alertViews_.clear();
  application_.reset();
  imageLoader_.reset();
  UIContext* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

UIContext& UIContext::current() {
  UIContext* ctx = g_current.load();
  if (!ctx) {
    fnd::log("UIContext::current() called with no UI context installed");
    std::abort();
  }
  return *ctx;
}

UIContext* UIContext::currentOrNull() { return g_current.load(); }

// Each scope puts back what it replaced, so nested scopes must end in reverse order.
UIContext::Scope::Scope(UIContext& ctx) : previous_(g_current.exchange(&ctx)) {}
UIContext::Scope::~Scope() { g_current.store(previous_); }

void UIContext::scheduleLayout() {
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  // The posted block holds a raw this and may run after the context is gone; the flag, false or
  // expired by then, stops it.
  std::weak_ptr<bool> alive = alive_;
  runLoop_.post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    layoutNow();
  });
}

void UIContext::layoutNow() {
  // Cleared before the pass, so a request made during it posts another.
  layoutScheduled_ = false;
  if (!application_) return;
  for (const auto& w : application_->windows()) w->layoutIfNeeded();
}

void UIContext::retainAlertView(std::shared_ptr<AlertView> alert) {
  // Retaining the same alert twice keeps one entry, so one release is enough.
  if (std::find(alertViews_.begin(), alertViews_.end(), alert) == alertViews_.end())
    alertViews_.push_back(std::move(alert));
}

void UIContext::releaseAlertView(const AlertView* alert) {
  std::erase_if(alertViews_, [&](const auto& a) { return a.get() == alert; });
}

}  // namespace qvb::ui
