// The events an --events file can hold. A new event is one entry of the
// table at the end: its word and its plan.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/EventRunner.h"
#include "app/Fakes.h"
#include "app/Finger.h"
#include "core/AppContext.h"
#include "foundation/AddressRules.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/Value.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/ImagePickerController.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/Orientation.h"
#include "ui/ScrollView.h"
#include "ui/TabBarController.h"
#include "ui/TableView.h"
#include "ui/TextView.h"
#include "ui/UIContext.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace qvb::app {

namespace {

// A day: longer waits are typing mistakes, and the loop's timers are not
// made for them.
constexpr double kLongestWait = 86400;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// wait SECONDS: holds the later lines that long on the run loop's clock.
EventPlan planWait(EventRunner&, std::string_view argument) {
  double seconds = -1;
  auto [end, error] =
      std::from_chars(argument.data(), argument.data() + argument.size(), seconds, std::chars_format::fixed);
  if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() ||
      !(seconds >= 0 && seconds <= kLongestWait))
    return Refusal{"wait needs a number of seconds from 0 to 86400"};
  return EventAction([seconds, text = std::string(argument)](EventRunner& runner) {
    runner.loop().postAfter(seconds, runner.hold("wait " + text));
  });
}

// wait-for TEXT: holds the later lines until a trace line holds TEXT.
EventPlan planWaitFor(EventRunner&, std::string_view argument) {
  if (argument.empty()) return Refusal{"wait-for needs a text"};
  return EventAction([text = std::string(argument)](EventRunner& runner) { runner.waitForTrace(text); });
}

// end: ends the run, as --run-for running out would.
EventPlan planEnd(EventRunner&, std::string_view argument) {
  if (!argument.empty()) return Refusal{"end takes nothing after it"};
  return EventAction([](EventRunner& runner) { runner.endRun(); });
}

// Windows as a person sees them: the key window in front, then the others,
// newest first.
std::vector<std::shared_ptr<ui::Window>> windowsFrontToBack(ui::Application& app) {
  return app.windowsFrontToBack();
}

bool hasName(const ui::Control& control, std::string_view name) {
  if (control.accessibilityIdentifier() == name) return true;
  const auto* button = dynamic_cast<const ui::Button*>(&control);
  return button && button->currentTitle() == name;
}

// The front-most control named `name` in the visible part of `view`'s tree:
// later subviews lie over earlier ones, and subviews over their superview.
ui::Control* frontMostControl(ui::View& view, std::string_view name) {
  if (view.isHidden() || view.alpha() < 0.01) return nullptr;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto* found = frontMostControl(**it, name)) return found;
  auto* control = dynamic_cast<ui::Control*>(&view);
  return control && hasName(*control, name) ? control : nullptr;
}

// The front-most visible view named `name` (its identifier) in `view`'s tree.
ui::View* frontMostNamed(ui::View& view, std::string_view name) {
  if (view.isHidden() || view.alpha() < 0.01) return nullptr;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto* found = frontMostNamed(**it, name)) return found;
  return view.accessibilityIdentifier() == name ? &view : nullptr;
}

// tap NAME: a button of the alert on screen; with no alert, the front-most
// visible control with that title or identifier.
EventPlan planTap(EventRunner& runner, std::string_view argument) {
  if (argument.empty()) return Refusal{"tap needs a title or identifier"};
  const std::string name(argument);
  ui::UIContext& ui = runner.ui();
  // An alert takes every touch while it is on screen.
  if (!ui.shownAlertViews().empty()) {
    auto alert = ui.shownAlertViews().back();
    auto titles = alert->buttonTitles();
    if (std::find(titles.begin(), titles.end(), name) == titles.end())
      return Refusal{"the alert on screen has no button " + inQuotes(name)};
    return EventAction([alert, name](EventRunner&) { alert->tapButton(name); });
  }
  auto windows = windowsFrontToBack(ui.application());
  for (const auto& window : windows) {
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(window->topViewController());
    if (!alert || !alert->presentingViewController()) continue;
    const auto& actions = alert->actions();
    auto action =
        std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.title == name; });
    if (action == actions.end()) return Refusal{"the alert on screen has no button " + inQuotes(name)};
    if (!action->enabled)
      return Refusal{"the button " + inQuotes(name) + " of the alert on screen is disabled"};
    return EventAction([alert, name](EventRunner&) { alert->tapAction(name); });
  }
  for (const auto& window : windows) {
    ui::Control* control = frontMostControl(reachable(*window), name);
    if (!control) continue;
    if (!control->isEnabled()) return Refusal{inQuotes(name) + " is disabled"};
    for (const ui::View* v = control; v; v = v->superview())
      if (!v->isUserInteractionEnabled()) return Refusal{inQuotes(name) + " takes no touches"};
    return EventAction([control, held = control->weak_from_this().lock()](EventRunner&) { control->tap(); });
  }
  // A named view that is no control (a picture of a carousel or grid) is
  // touched at its centre, where a finger would take it.
  for (const auto& window : windows) {
    ui::View* view = frontMostNamed(reachable(*window), name);
    if (!view) continue;
    const ui::Rect b = view->bounds();
    const ui::Point centre = view->convertPointTo({b.midX(), b.midY()}, nullptr);
    const ui::Point origin = window->frame().origin;
    Landing landing = landingAt(ui.application(), {centre.x + origin.x, centre.y + origin.y});
    if (!landing.view) return Refusal{inQuotes(name) + " takes no touches"};
    return EventAction([landing](EventRunner& runner) { tapAt(landing, 1, runner.pageTap()); });
  }
  return Refusal{"nothing on screen is called " + inQuotes(name)};
}

// The front-most visible view of kind T in `view`'s tree, as a finger would
// find it.
template <class T>
T* frontMostOf(ui::View& view) {
  if (view.isHidden() || view.alpha() < 0.01) return nullptr;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto* found = frontMostOf<T>(**it)) return found;
  return dynamic_cast<T*>(&view);
}

// The same, but a view of kind T inside another's tree is part of that one
// (a strip inside a list's item): the outer one is found.
template <class T>
T* frontMostOuterOf(ui::View& view) {
  if (view.isHidden() || view.alpha() < 0.01) return nullptr;
  if (auto* found = dynamic_cast<T*>(&view)) return found;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto* found = frontMostOuterOf<T>(**it)) return found;
  return nullptr;
}

template <class T>
T* frontMostOnScreen(EventRunner& runner) {
  for (const auto& window : windowsFrontToBack(runner.ui().application()))
    if (auto* found = frontMostOf<T>(reachable(*window))) return found;
  return nullptr;
}

std::optional<std::int64_t> indexArgument(std::string_view argument) {
  std::int64_t index = -1;
  auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
  if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() || index < 0)
    return std::nullopt;
  return index;
}

// tap-item [SECTION.]INDEX: a finger taps an item of the front-most collection view.
EventPlan planTapItem(EventRunner& runner, std::string_view argument) {
  std::string_view section = "0", item = argument;
  if (auto dot = argument.find('.'); dot != std::string_view::npos) {
    section = argument.substr(0, dot);
    item = argument.substr(dot + 1);
  }
  auto s = indexArgument(section), i = indexArgument(item);
  if (!s || !i) return Refusal{"tap-item needs an item index, or SECTION.INDEX"};
  ui::CollectionView* view = nullptr;
  for (const auto& window : windowsFrontToBack(runner.ui().application()))
    if ((view = frontMostOuterOf<ui::CollectionView>(reachable(*window)))) break;
  if (!view) return Refusal{"no collection view on screen"};
  if (*i >= view->numberOfItemsInSection(*s))
    return Refusal{"the collection view on screen has no item " + std::string(argument)};
  return EventAction([held = view->shared_from_this(), view, p = ui::IndexPath{*s, *i}](EventRunner&) {
    view->testSelectItem(p);
  });
}

// tap-row [SECTION.]INDEX: a finger taps a row of the front-most table view.
EventPlan planTapRow(EventRunner& runner, std::string_view argument) {
  std::string_view section = "0", row = argument;
  if (auto dot = argument.find('.'); dot != std::string_view::npos) {
    section = argument.substr(0, dot);
    row = argument.substr(dot + 1);
  }
  auto s = indexArgument(section), r = indexArgument(row);
  if (!s || !r) return Refusal{"tap-row needs a row index, or SECTION.INDEX"};
  auto* view = frontMostOnScreen<ui::TableView>(runner);
  if (!view) return Refusal{"no table view on screen"};
  if (*r >= view->numberOfRowsInSection(*s))
    return Refusal{"the table view on screen has no row " + std::string(argument)};
  return EventAction([held = view->shared_from_this(), view, p = ui::IndexPath{*s, *r}](EventRunner&) {
    view->testSelectRow(p);
  });
}

// The front-most scroll view that is a list (collection or table view).
ui::ScrollView* frontMostList(EventRunner& runner) {
  ui::ScrollView* collection = frontMostOnScreen<ui::CollectionView>(runner);
  return collection ? collection : frontMostOnScreen<ui::TableView>(runner);
}

// pull-down: a finger pulls the front-most list down past its refresh
// header and lets go; the list springs back to its top.
EventPlan planPullDown(EventRunner& runner, std::string_view argument) {
  if (!argument.empty()) return Refusal{"pull-down takes nothing after it"};
  auto* view = frontMostList(runner);
  if (!view) return Refusal{"no list on screen"};
  if (!view->refreshHeader()) return Refusal{"the list on screen has no pull-down"};
  return EventAction([held = view->shared_from_this(), view](EventRunner&) {
    const double top = view->minimumContentOffset().y;
    view->testDrag({0, top}, {0, top - view->refreshHeader()->height() - 30});
    view->setContentOffset({0, top});
  });
}

// scroll-end: a finger drags the front-most list to the end of its content
// and a little past it, as a pull-up does, and lets go; it springs back to
// its end.
EventPlan planScrollEnd(EventRunner& runner, std::string_view argument) {
  if (!argument.empty()) return Refusal{"scroll-end takes nothing after it"};
  auto* view = frontMostList(runner);
  if (!view) return Refusal{"no list on screen"};
  return EventAction([held = view->shared_from_this(), view](EventRunner&) {
    const ui::Point end = view->maximumContentOffset();
    view->testDrag(view->contentOffset(), {end.x, end.y + 30});
    view->setContentOffset(view->maximumContentOffset());
  });
}

// swipe left|right|up|down: a finger swipes the front-most scroll view a
// screen's width (or height) that way and lifts; a paging one settles on
// its page.
EventPlan planSwipe(EventRunner& runner, std::string_view argument) {
  int dx = 0, dy = 0;
  if (argument == "left")
    dx = 1;
  else if (argument == "right")
    dx = -1;
  else if (argument == "up")
    dy = 1;
  else if (argument == "down")
    dy = -1;
  else
    return Refusal{"swipe needs left, right, up or down"};
  auto* view = frontMostOnScreen<ui::ScrollView>(runner);
  if (!view) return Refusal{"no scroll view on screen"};
  if (!view->isScrollEnabled()) return Refusal{"the scroll view on screen does not scroll"};
  return EventAction([held = view->shared_from_this(), view, dx, dy](EventRunner&) {
    const ui::Point from = view->contentOffset();
    view->testDrag(from, {from.x + dx * view->width(), from.y + dy * view->height()});
  });
}

// The deepest navigation controller on screen in `controller`'s chain.
ui::NavigationController* navigationOnScreen(ui::ViewController* controller) {
  ui::NavigationController* found = nullptr;
  while (controller) {
    if (controller->presentedViewController()) {
      controller = controller->presentedViewController().get();
      continue;
    }
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(controller)) {
      controller = tabs->selectedViewController().get();
    } else if (auto* nav = dynamic_cast<ui::NavigationController*>(controller)) {
      found = nav;
      controller = nav->viewControllers().empty() ? nullptr : nav->viewControllers().back().get();
    } else if (!controller->childViewControllers().empty()) {
      // A container showing one child (the drawer's root shows the last one added).
      controller = controller->childViewControllers().back().get();
    } else {
      controller = nullptr;
    }
  }
  return found;
}

// back: the page on screen goes back, as its back gesture would.
EventPlan planBack(EventRunner& runner, std::string_view argument) {
  if (!argument.empty()) return Refusal{"back takes nothing after it"};
  for (const auto& window : windowsFrontToBack(runner.ui().application())) {
    auto* nav = navigationOnScreen(window->rootViewController().get());
    if (!nav) continue;
    if (nav->viewControllers().size() < 2) return Refusal{"the page on screen is the first of its stack"};
    return EventAction(
        [held = nav->shared_from_this(), nav](EventRunner&) { nav->popViewControllerAnimated(true); });
  }
  return Refusal{"no navigation on screen"};
}

// pick-photo INDEX: the photo picker on screen picks its item INDEX (from 0).
EventPlan planPickPhoto(EventRunner&, std::string_view argument) {
  std::size_t index = 0;
  auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
  if (argument.empty() || error != std::errc() || end != argument.data() + argument.size())
    return Refusal{"pick-photo needs an item number from 0"};
  auto picker = ui::ImagePickerController::presentedPicker();
  if (!picker) return Refusal{"no photo picker is on screen"};
  if (index >= picker->items().size())
    return Refusal{"the photo picker shows " + std::to_string(picker->items().size()) + " items"};
  return EventAction([picker, index](EventRunner&) { picker->pick(index); });
}

// cancel-picker: the photo picker on screen is cancelled.
EventPlan planCancelPicker(EventRunner&, std::string_view argument) {
  if (!argument.empty()) return Refusal{"cancel-picker takes nothing after it"};
  auto picker = ui::ImagePickerController::presentedPicker();
  if (!picker) return Refusal{"no photo picker is on screen"};
  return EventAction([picker](EventRunner&) { picker->cancel(); });
}

// The front-most visible web view in `view`'s tree.
web::WebView* frontMostWebView(ui::View& view) {
  if (view.isHidden() || view.alpha() < 0.01) return nullptr;
  if (auto* web = dynamic_cast<web::WebView*>(&view)) return web;
  const auto& subviews = view.subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
    if (auto* found = frontMostWebView(**it)) return found;
  return nullptr;
}

// A number of points; false for anything else.
bool readPoints(std::string_view text, double& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// long-press X Y: a finger held at (X, Y) of the top web view, then lifted;
// the first long-press recognizer from the touched view up takes it.
EventPlan planLongPress(EventRunner& runner, std::string_view argument) {
  auto space = argument.find(' ');
  double x = 0, y = 0;
  if (space == std::string_view::npos || !readPoints(argument.substr(0, space), x) ||
      !readPoints(fnd::trimWhitespaceAndNewlines(argument.substr(space + 1)), y))
    return Refusal{"long-press needs two numbers, X and Y"};
  ui::UIContext& ui = runner.ui();
  if (!ui.shownAlertViews().empty()) return Refusal{"an alert is on screen"};
  web::WebView* webView = nullptr;
  for (const auto& window : windowsFrontToBack(ui.application()))
    if ((webView = frontMostWebView(reachable(*window)))) break;
  if (!webView) return Refusal{"no web view is on screen"};
  if (x < 0 || y < 0 || x >= webView->width() || y >= webView->height())
    return Refusal{"the point lies outside the web view"};
  ui::Point point = webView->convertPointTo({x, y}, nullptr);
  ui::View* root = webView;
  while (root->superview()) root = root->superview();
  std::shared_ptr<ui::LongPressGestureRecognizer> press;
  for (ui::View* v = root->hitTest(point); v && !press; v = v->superview())
    for (const auto& r : v->gestureRecognizers())
      if (auto lp = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(r); lp && lp->isEnabled()) {
        press = lp;
        break;
      }
  if (!press) return Refusal{"nothing there takes a long press"};
  return EventAction([press, point](EventRunner&) {
    press->testBegin(point);
    press->testEnd();
  });
}

// The numbers of an argument, blank-separated: exactly `count` of them, or
// one more when `optional` allows.
std::optional<std::vector<double>> numbersOf(std::string_view argument, std::size_t count,
                                             bool optional = false) {
  std::vector<double> numbers;
  while (!argument.empty()) {
    auto end = argument.find_first_of(" \t");
    double n = 0;
    if (!readPoints(argument.substr(0, end), n)) return std::nullopt;
    numbers.push_back(n);
    argument = end == std::string_view::npos ? std::string_view() : fnd::trimAsciiSpace(argument.substr(end));
  }
  if (numbers.size() != count && !(optional && numbers.size() == count + 1)) return std::nullopt;
  return numbers;
}

// Where a finger may land: on the key window, in its points.
std::optional<Refusal> offScreen(EventRunner& runner, ui::Point point) {
  auto key = runner.ui().application().keyWindow();
  if (!key) return Refusal{"no window is on screen"};
  if (!key->bounds().contains(point)) return Refusal{"the point lies outside the screen"};
  return std::nullopt;
}

// touch X Y and double-tap X Y: a finger taps once or twice at the point.
EventPlan planTaps(EventRunner& runner, std::string_view argument, int taps, std::string_view word) {
  auto xy = numbersOf(argument, 2);
  if (!xy) return Refusal{std::string(word) + " needs two numbers, X and Y"};
  const ui::Point point{(*xy)[0], (*xy)[1]};
  if (auto r = offScreen(runner, point)) return *r;
  if (!runner.ui().shownAlertViews().empty()) return Refusal{"an alert is on screen"};
  Landing landing = landingAt(runner.ui().application(), point);
  if (!landing.view) return Refusal{"nothing there takes a touch"};
  return EventAction([landing, taps](EventRunner& runner) { tapAt(landing, taps, runner.pageTap()); });
}

EventPlan planTouch(EventRunner& runner, std::string_view argument) {
  return planTaps(runner, argument, 1, "touch");
}
EventPlan planDoubleTap(EventRunner& runner, std::string_view argument) {
  return planTaps(runner, argument, 2, "double-tap");
}

// A finger's moves: 60 a second, as the screen samples it.
constexpr double kPanRate = 60;
constexpr double kLongestPan = 60;

// pan X1 Y1 X2 Y2 [SECONDS]: a finger lands at the first point, moves
// evenly to the second over the time (0.3 s unless given) and lifts.
EventPlan planPan(EventRunner& runner, std::string_view argument) {
  auto n = numbersOf(argument, 4, true);
  if (!n) return Refusal{"pan needs X1 Y1 X2 Y2 and, if wanted, SECONDS"};
  const double seconds = n->size() == 5 ? (*n)[4] : 0.3;
  if (!(seconds > 0 && seconds <= kLongestPan))
    return Refusal{"a pan takes more than 0 and at most 60 seconds"};
  const ui::Point from{(*n)[0], (*n)[1]}, to{(*n)[2], (*n)[3]};
  for (ui::Point p : {from, to})
    if (auto r = offScreen(runner, p)) return *r;
  if (!runner.ui().shownAlertViews().empty()) return Refusal{"an alert is on screen"};
  Landing landing = landingAt(runner.ui().application(), from);
  if (!landing.view) return Refusal{"nothing there takes a touch"};
  return EventAction([landing, from, to, seconds](EventRunner& runner) {
    auto pan = std::make_shared<Pan>(landing);
    auto done = runner.hold("pan");
    const int steps = std::max(2, static_cast<int>(std::ceil(seconds * kPanRate)));
    const ui::Point velocity{(to.x - from.x) / seconds, (to.y - from.y) / seconds};
    for (int i = 1; i <= steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      const ui::Point at{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
      runner.loop().postAfter(seconds * f, [pan, at, velocity, last = i == steps, done] {
        if (!last) return pan->moveTo(at, velocity);
        pan->lift(at, velocity);
        done();
      });
    }
  });
}

// rotate WORD: the device turns; the app's orientations decide the rest.
EventPlan planRotate(EventRunner& runner, std::string_view argument) {
  static const std::pair<std::string_view, ui::InterfaceOrientation> kTurns[] = {
      {"portrait", ui::InterfaceOrientation::Portrait},
      {"landscape-left", ui::InterfaceOrientation::LandscapeLeft},
      {"landscape-right", ui::InterfaceOrientation::LandscapeRight},
      {"upside-down", ui::InterfaceOrientation::PortraitUpsideDown},
  };
  auto turn =
      std::find_if(std::begin(kTurns), std::end(kTurns), [&](const auto& t) { return t.first == argument; });
  if (turn == std::end(kTurns))
    return Refusal{"rotate needs portrait, landscape-left, landscape-right or upside-down"};
  if (!runner.ui().application().isLaunched()) return Refusal{"the app has not launched"};
  return EventAction([o = turn->second](EventRunner& runner) { runner.ui().application().rotateDevice(o); });
}

// tap-link TEXT: a finger taps the link whose text holds TEXT in the
// front-most text view; the platform opens it when the view lets it.
EventPlan planTapLink(EventRunner& runner, std::string_view argument) {
  if (argument.empty()) return Refusal{"tap-link needs a text"};
  if (!runner.ui().shownAlertViews().empty()) return Refusal{"an alert is on screen"};
  auto* view = frontMostOnScreen<ui::TextView>(runner);
  if (!view) return Refusal{"no text view on screen"};
  const auto& links = view->links();
  const std::string& text = view->text();
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto& link = links[i];
    if (link.location > text.size()) continue;
    if (text.substr(link.location, link.length).find(argument) == std::string::npos) continue;
    return EventAction([held = view->shared_from_this(), view, i, url = link.url](EventRunner& runner) {
      if (view->tapLink(i)) runner.ui().application().openURL(url);
    });
  }
  return Refusal{"the text view on screen has no link " + inQuotes(argument)};
}

// The app's life: each event plans only from the state it can run in.
std::optional<Refusal> notLaunched(ui::Application& app) {
  if (!app.isLaunched()) return Refusal{"the app has not launched"};
  return std::nullopt;
}

// An outside app's URL or an opened push first brings a backgrounded app to
// the front, as the platform does: it is inactive while the event reaches it,
// and active after.
EventAction broughtForward(std::function<void(ui::Application&)> deliver) {
  return [deliver = std::move(deliver)](EventRunner& runner) {
    ui::Application& app = runner.ui().application();
    bool away = app.applicationState() == ui::ApplicationState::Background;
    if (away) app.enterForeground();
    deliver(app);
    if (away) app.becomeActive();
  };
}

// open-url URL: another app hands the URL over (the form with the sender).
EventPlan planOpenUrl(EventRunner& runner, std::string_view argument) {
  if (argument.empty()) return Refusal{"open-url needs a URL"};
  if (auto r = notLaunched(runner.ui().application())) return *r;
  return broughtForward([url = std::string(argument)](ui::Application& app) { app.deliverOpenURL(url, ""); });
}

// universal-link URL: the system continues a web page in the app.
EventPlan planUniversalLink(EventRunner& runner, std::string_view argument) {
  if (argument.empty()) return Refusal{"universal-link needs a URL"};
  if (auto r = notLaunched(runner.ui().application())) return *r;
  return broughtForward([url = std::string(argument)](ui::Application& app) {
    app.deliverUserActivity({ui::UserActivity::kBrowsingWeb, url});
  });
}

std::optional<fnd::Value> payloadOf(std::string_view argument) {
  auto payload = fnd::parseJson(argument);
  if (!payload || !payload->is_object()) return std::nullopt;
  return payload;
}

// network wifi|wwan|none|machine: the phone's network changes now, as a
// network fake's change does at its time.
EventPlan planNetwork(EventRunner&, std::string_view argument) {
  auto change = app::networkChangeNamed(argument);
  if (!change) return Refusal{"network needs wifi, wwan, none or machine"};
  return EventAction(
      [change = *change](EventRunner&) { app::applyNetworkChange(AppContext::current(), change); });
}

// screenshot: the user takes a screenshot now, as a `screenshots` fake does
// at its time.
EventPlan planScreenshot(EventRunner& runner, std::string_view argument) {
  if (!argument.empty()) return Refusal{"screenshot takes nothing after it"};
  if (auto r = notLaunched(runner.ui().application())) return *r;
  return EventAction([](EventRunner& runner) { runner.ui().application().userDidTakeScreenshot(); });
}

// push JSON: a push arrives, in whatever state the app is.
EventPlan planPush(EventRunner& runner, std::string_view argument) {
  auto payload = payloadOf(argument);
  if (!payload) return Refusal{"push needs a JSON object"};
  if (auto r = notLaunched(runner.ui().application())) return *r;
  return EventAction([payload = std::move(*payload)](EventRunner& runner) {
    runner.ui().application().deliverRemoteNotification(payload, [](ui::BackgroundFetchResult) {});
  });
}

// push-open JSON: the user opens a push.
EventPlan planPushOpen(EventRunner& runner, std::string_view argument) {
  auto payload = payloadOf(argument);
  if (!payload) return Refusal{"push-open needs a JSON object"};
  if (auto r = notLaunched(runner.ui().application())) return *r;
  return broughtForward(
      [payload = std::move(*payload)](ui::Application& app) { app.deliverNotificationResponse(payload); });
}

// How the trace writes an outside address or a push payload: links carry
// tokens, so neither keeps a query (text that is no JSON has no address to
// find and stays as written).
std::string tracedAddress(std::string_view argument) { return fnd::addressForLog(argument); }

std::string tracedPayload(std::string_view argument) {
  auto payload = fnd::parseJson(argument);
  return payload ? fnd::toJson(fnd::valueForLog(*payload)) : std::string(argument);
}

// A transition plan: runs `steps` when the app is in one of `from`.
EventPlan planTransition(EventRunner& runner, std::string_view argument, std::string_view word,
                         std::vector<ui::ApplicationState> from,
                         std::function<void(ui::Application&)> steps) {
  if (!argument.empty()) return Refusal{std::string(word) + " takes nothing after it"};
  ui::Application& app = runner.ui().application();
  if (auto r = notLaunched(app)) return *r;
  if (std::find(from.begin(), from.end(), app.applicationState()) == from.end())
    return Refusal{std::string("the app is ") + ui::applicationStateName(app.applicationState())};
  return EventAction([steps = std::move(steps)](EventRunner& runner) { steps(runner.ui().application()); });
}

using State = ui::ApplicationState;

// background: the user leaves the app.
EventPlan planBackground(EventRunner& runner, std::string_view argument) {
  return planTransition(runner, argument, "background", {State::Active, State::Inactive},
                        [](ui::Application& app) {
                          if (app.applicationState() == State::Active) app.resignActive();
                          app.enterBackground();
                        });
}

// foreground: the user comes back.
EventPlan planForeground(EventRunner& runner, std::string_view argument) {
  return planTransition(runner, argument, "foreground", {State::Background}, [](ui::Application& app) {
    app.enterForeground();
    app.becomeActive();
  });
}

// resign-active: something covers the app (a call, the control centre).
EventPlan planResignActive(EventRunner& runner, std::string_view argument) {
  return planTransition(runner, argument, "resign-active", {State::Active},
                        [](ui::Application& app) { app.resignActive(); });
}

// become-active: what covered it goes.
EventPlan planBecomeActive(EventRunner& runner, std::string_view argument) {
  return planTransition(runner, argument, "become-active", {State::Inactive},
                        [](ui::Application& app) { app.becomeActive(); });
}

}  // namespace

const std::vector<EventKind>& standardEvents() {
  static const std::vector<EventKind> kinds = {
      {"wait", planWait, true},
      {"wait-for", planWaitFor, true},
      {"tap", planTap},
      {"pick-photo", planPickPhoto},
      {"cancel-picker", planCancelPicker},
      {"end", planEnd},
      {"long-press", planLongPress},
      {"open-url", planOpenUrl, false, tracedAddress},
      {"universal-link", planUniversalLink, false, tracedAddress},
      {"push", planPush, false, tracedPayload},
      {"push-open", planPushOpen, false, tracedPayload},
      {"network", planNetwork},
      {"screenshot", planScreenshot},
      {"background", planBackground},
      {"foreground", planForeground},
      {"resign-active", planResignActive},
      {"become-active", planBecomeActive},
      {"tap-item", planTapItem},
      {"tap-row", planTapRow},
      {"pull-down", planPullDown},
      {"scroll-end", planScrollEnd},
      {"back", planBack},
      {"swipe", planSwipe},
      {"touch", planTouch},
      {"double-tap", planDoubleTap},
      {"pan", planPan},
      {"rotate", planRotate},
      {"tap-link", planTapLink},
  };
  return kinds;
}

}  // namespace qvb::app
