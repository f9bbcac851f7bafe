#include "web/FullScreenPlayer.h"

#include <utility>
#include <vector>

#include "foundation/Log.h"
#include "ui/UIContext.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace qvb::web {

namespace {

// One hook per UI context, replaced by the next one set there. Main thread.
std::vector<std::pair<const ui::UIContext*, FullScreenPlayerViewController::AppearanceHook>>& hooks() {
  static std::vector<std::pair<const ui::UIContext*, FullScreenPlayerViewController::AppearanceHook>> all;
  return all;
}

FullScreenPlayerViewController::AppearanceHook hookOfCurrentContext() {
  const ui::UIContext* ctx = ui::UIContext::currentOrNull();
  for (const auto& [owner, hook] : hooks())
    if (owner == ctx) return hook;
  return {};
}

// The pages shown. A full-screen page takes its presenter's view off the
// window, so the web view cannot find its page through its window.
std::vector<std::weak_ptr<FullScreenPlayerViewController>>& shownPages() {
  static std::vector<std::weak_ptr<FullScreenPlayerViewController>> pages;
  std::erase_if(pages, [](const auto& page) {
    auto shown = page.lock();
    return !shown || !shown->presentingViewController();
  });
  return pages;
}

// The player page shown for `webView`, if any.
std::shared_ptr<FullScreenPlayerViewController> shownFor(const WebView& webView) {
  for (const auto& page : shownPages())
    if (auto shown = page.lock(); shown && shown->webView() == &webView) return shown;
  return nullptr;
}

}  // namespace

void FullScreenPlayerViewController::setAppearanceHook(AppearanceHook hook) {
  const ui::UIContext* ctx = ui::UIContext::currentOrNull();
  auto& all = hooks();
  std::erase_if(all, [ctx](const auto& entry) { return entry.first == ctx; });
  if (hook) all.emplace_back(ctx, std::move(hook));
}

void FullScreenPlayerViewController::enterFullScreen(WebView& webView) {
  ui::Window* window = webView.window();
  ui::ViewControllerPtr top = window ? window->topViewController() : nullptr;
  if (!top) {
    fnd::log("web: a video went full screen in a web view on no window; no player page");
    return;
  }
  if (shownFor(webView)) return;
  auto player = std::make_shared<FullScreenPlayerViewController>();
  player->webView_ = &webView;
  player->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
  top->presentViewController(player, true);
  if (player->presentingViewController()) shownPages().push_back(player);
}

void FullScreenPlayerViewController::leaveFullScreen(WebView& webView) {
  if (auto player = shownFor(webView)) player->dismissViewControllerAnimated(true);
}

void FullScreenPlayerViewController::viewDidAppear(bool animated) {
  if (auto hook = hookOfCurrentContext()) hook(*this);
  // What a person sees of it once it is on screen.
  fnd::trace(std::string("full-screen player ") + (view()->isHidden() ? "hidden" : "shown"));
  ui::ViewController::viewDidAppear(animated);
}

}  // namespace qvb::web
