#pragma once
// The outside world of a qvb-app run, scripted by its --events file: one
// event a line, run one after the other on the main queue. An event acts
// only through the platform, as a person would (tapping what is on screen),
// or holds the later lines (for a time, or until the app shows something).
// Each line is traced "event LINE" when it runs, or "event refused LINE:
// REASON" when it cannot run; blank lines and lines starting with "#" are
// skipped.
//
// What "wait-for TEXT" sees: the trace lines written since the last event
// that acts (every event but wait and wait-for) began, or since the start of
// the run before any has, apart from the runner's own "event" lines and the
// lines an earlier wait-for used; the line that satisfies it is used. So
// "tap X" then "wait-for Y" sees a Y written during the tap, several
// wait-for lines after one tap may come in any order, two "wait-for Y" need
// two Y lines, and nothing from before the tap counts.
//
// Main thread, except observe().

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Finger.h"

namespace qvb::fnd {
class RunLoop;
}
namespace qvb::ui {
class UIContext;
}

namespace qvb::app {

class EventRunner;

// Why a line cannot run, in a few words.
struct Refusal {
  std::string reason;
};
using EventAction = std::function<void(EventRunner&)>;
// What an event makes of its line: a refusal, or the action to run. Planning
// looks and does not act, so the line is traced before anything it causes.
using EventPlan = std::variant<Refusal, EventAction>;

// One kind of event: the first word of its lines, and its plan for the rest
// of the line (blanks around it removed; may be empty). An event that only
// waits leaves what wait-for sees as it is; every other one starts it anew.
struct EventKind {
  std::string_view word;
  std::function<EventPlan(EventRunner&, std::string_view argument)> plan;
  bool onlyWaits = false;
  // How the argument is written in the trace's "event" lines when it may
  // carry what no trace line shows (an address's query); null: as written.
  std::string (*traced)(std::string_view argument) = nullptr;
};

// wait, wait-for, tap, pick-photo, cancel-picker, end and long-press (see
// the README for each).
const std::vector<EventKind>& standardEvents();

class EventRunner {
 public:
  EventRunner(fnd::RunLoop& loop, ui::UIContext& ui, std::vector<std::string> lines,
              std::vector<EventKind> kinds = standardEvents());
  ~EventRunner();
  EventRunner(const EventRunner&) = delete;
  EventRunner& operator=(const EventRunner&) = delete;

  // A file's text as lines; line feeds end them, a carriage return before
  // one is dropped.
  static std::vector<std::string> linesOf(std::string_view text);

  // Posts the first line to the main queue.
  void start();
  // A line the app traced. Any thread; never traces or logs. The owner stops
  // calling it before the runner goes.
  void observe(std::string_view traceLine);

  // Every line has run, or an event ended the run.
  bool finished() const { return finished_; }
  // What the script waits on while it has not finished ("wait-for X"), and
  // how many lines it has not reached: for the message at the end of a run.
  std::string holdingOn() const { return holding_; }
  std::size_t linesLeft() const { return lines_.size() - next_; }

  // For the events.
  fnd::RunLoop& loop() { return loop_; }
  ui::UIContext& ui() { return ui_; }
  // Holds the later lines until the returned function is called, once, on
  // the main thread. `what` says what holds them.
  std::function<void()> hold(std::string what);
  // Holds the later lines until a trace line containing `text` (see above).
  void waitForTrace(std::string text);
  // Ends the run: no later line runs, and the main loop stops.
  void endRun();
  // How a web page gets a finger's taps; without one a tap on a page does
  // nothing.
  void setPageTap(PageTap tap) { pageTap_ = std::move(tap); }
  const PageTap& pageTap() const { return pageTap_; }

 private:
  void step();
  void postStep();
  // No later line runs, and trace lines are no longer kept.
  void finish();
  // Uses the first line seen that holds `text`; mutex_ held.
  bool useLineWith(const std::string& text);
  void checkAwaited();
  void trace(const std::string& event);

  fnd::RunLoop& loop_;
  ui::UIContext& ui_;
  std::vector<std::string> lines_;
  std::vector<EventKind> kinds_;
  std::size_t next_ = 0;
  bool finished_ = false;
  std::string holding_;
  PageTap pageTap_;
  bool tracing_ = false;  // the runner is writing its own line
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // What observe() shares with the main thread.
  std::mutex mutex_;
  std::deque<std::string> seen_;
  bool recording_ = true;
  std::optional<std::string> awaited_;
  bool checkPosted_ = false;
};

}  // namespace qvb::app
