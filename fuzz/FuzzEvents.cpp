// Fuzzes the --events runner: any bytes are run as a script against a
// launched app whose screen has a button, an identified control and an
// alert, on the virtual clock moved past the longest wait. Each line the
// runner reaches is traced once, on one line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/EventRunner.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/AlertController.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/TextView.h"
#include "ui/UIContext.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

struct Screen {
  qvb::fnd::VirtualRunLoop loop;
  qvb::ui::UIContext ui{loop};
  qvb::ui::UIContext::Scope scope{ui};
  std::shared_ptr<qvb::ui::Window> window = std::make_shared<qvb::ui::Window>(qvb::ui::Rect{0, 0, 375, 667});
  std::shared_ptr<qvb::ui::ViewController> root = std::make_shared<qvb::ui::ViewController>();

  Screen() {
    // Launched, so the life events run too.
    ui.application().launch(qvb::fnd::Value::object());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto ok = std::make_shared<qvb::ui::Button>(qvb::ui::Rect{10, 10, 100, 40});
    ok->setTitle("OK");
    ok->addTarget(qvb::ui::ControlEvent::TouchUpInside, [this](qvb::ui::Control&) { showAlert(); });
    root->view()->addSubview(ok);
    auto named = std::make_shared<qvb::ui::Control>(qvb::ui::Rect{10, 60, 100, 40});
    named->setAccessibilityIdentifier("switch");
    root->view()->addSubview(named);
    // Pages for swipes.
    auto pages = std::make_shared<qvb::ui::ScrollView>(qvb::ui::Rect{0, 120, 375, 200});
    pages->setContentSize({3 * 375, 200});
    pages->setPagingEnabled(true);
    root->view()->addSubview(pages);
    // A text with a link, for tap-link.
    auto terms = std::make_shared<qvb::ui::TextView>(qvb::ui::Rect{0, 330, 375, 100});
    terms->setText("read the terms");
    terms->addLink({9, 5, "https://example.com/terms"});
    root->view()->addSubview(terms);
  }
  void showAlert() {
    auto alert = qvb::ui::AlertController::make("x", "");
    alert->addAction({"Later", qvb::ui::AlertAction::Style::Default, {}});
    alert->addAction({"Off", qvb::ui::AlertAction::Style::Default, {}, false});
    root->presentViewController(alert, false);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Screen screen;
  std::vector<std::string> traced;
  std::unique_ptr<qvb::app::EventRunner> runner;
  qvb::fnd::setTraceSink([&](std::string_view line) {
    traced.emplace_back(line);
    if (runner) runner->observe(line);
  });
  auto lines = qvb::app::EventRunner::linesOf(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t events = 0;
  for (const auto& line : lines) {
    // The runner's own blank rule: ASCII spaces, a carriage return too.
    std::string_view l = qvb::fnd::trimAsciiSpace(line);
    if (!l.empty() && l.front() != '#') ++events;
  }
  runner = std::make_unique<qvb::app::EventRunner>(screen.loop, screen.ui, std::move(lines));
  runner->start();
  screen.loop.advance(2 * 86400);
  screen.loop.advance(2 * 86400);

  std::size_t eventLines = 0;
  for (const auto& line : traced) {
    if (line.find('\n') != std::string::npos) __builtin_trap();
    if (line.rfind("event ", 0) == 0) ++eventLines;
  }
  // Every line ran or was refused, unless a wait-for or end stopped the rest.
  if (eventLines > events) __builtin_trap();
  if (runner->finished() && runner->holdingOn().empty() && runner->linesLeft() == 0 && eventLines != events)
    __builtin_trap();
  qvb::fnd::setTraceSink({});
  return 0;
}
