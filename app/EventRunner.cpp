/*
 * Works through a script on the run loop, with at most one accepted line per turn. step() refuses
 * lines until one can run, runs it, then posts itself again unless the action left holding_ set.
 * In that case the function from hold(), or checkAwaited() once a matching trace line arrives,
 * clears holding_ and posts the next step. observe() feeds seen_ from other threads, so seen_,
 * awaited_, recording_ and checkPosted_ need mutex_.
 */
#include "app/EventRunner.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"

namespace qvb::app {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view withoutBlanks(std::string_view s) { return fnd::trimAsciiSpace(s); }

}  // namespace

EventRunner::EventRunner(fnd::RunLoop& loop, ui::UIContext& ui, std::vector<std::string> lines,
                         std::vector<EventKind> kinds)
    : loop_(loop), ui_(ui), lines_(std::move(lines)), kinds_(std::move(kinds)) {}

EventRunner::~EventRunner() { *alive_ = false; }

// "a\r\n\nb\n" gives "a", "" and "b": blank lines are kept, and a final line feed adds no extra
// line.
std::vector<std::string> EventRunner::linesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void EventRunner::start() { postStep(); }

void EventRunner::postStep() {
  loop_.post([alive = std::weak_ptr<bool>(alive_), this] {
    if (alive.lock()) step();
  });
}

void EventRunner::step() {
  while (!finished_ && holding_.empty()) {
    if (next_ >= lines_.size()) {
      finish();
      return;
    }
    const std::string line(withoutBlanks(lines_[next_++]));
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    std::string_view word = rest.substr(0, rest.find_first_of(kBlanks));
    // "tap  Log in" gives the word "tap" and the argument "Log in"; a lone word leaves the
    // argument empty.
    std::string_view argument = withoutBlanks(rest.substr(word.size()));
    auto kind =
        std::find_if(kinds_.begin(), kinds_.end(), [&](const EventKind& k) { return k.word == word; });
    if (kind == kinds_.end()) {
      trace("event refused " + line + ": unknown event");
      continue;
    }
    const std::string shown =
        kind->traced && !argument.empty() ? std::string(word) + " " + kind->traced(argument) : line;
    EventPlan plan = kind->plan(*this, argument);
    if (const auto* refusal = std::get_if<Refusal>(&plan)) {
      trace("event refused " + shown + ": " + refusal->reason);
      continue;
    }
    // A refused line never gets here, so it leaves seen_ to a later wait-for. Clearing comes
    // before the action, or lines written during it would be lost.
    if (!kind->onlyWaits) {
      std::lock_guard lock(mutex_);
      seen_.clear();
    }
    trace("event " + shown);
    std::get<EventAction>(plan)(*this);
    // What the event set going runs before the next line.
    if (!finished_ && holding_.empty()) postStep();
    return;
  }
}

std::function<void()> EventRunner::hold(std::string what) {
  holding_ = std::move(what);
  // Shared by all copies of the returned function, so a second call through another copy cannot
  // release a later hold.
  auto used = std::make_shared<bool>(false);
  return [alive = std::weak_ptr<bool>(alive_), this, used] {
    if (!alive.lock() || *used) return;
    *used = true;
    holding_.clear();
    if (!finished_) postStep();
  };
}

void EventRunner::waitForTrace(std::string text) {
  // One lock spans the search and the setting of awaited_; otherwise a line observed between them
  // would post no check.
  std::lock_guard lock(mutex_);
  if (useLineWith(text)) return;
  holding_ = "wait-for " + text;
  awaited_ = std::move(text);
}

void EventRunner::endRun() {
  finish();
  loop_.quit();
}

void EventRunner::finish() {
  finished_ = true;
  std::lock_guard lock(mutex_);
  recording_ = false;
  seen_.clear();
  awaited_.reset();
}

void EventRunner::observe(std::string_view traceLine) {
  // The runner's own lines are not the app's.
  if (loop_.isMainThread() && tracing_) return;
  {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    seen_.emplace_back(traceLine);
    // One queued check covers all lines added before it runs, so a burst posts only once.
    if (!awaited_ || checkPosted_) return;
    checkPosted_ = true;
  }
  loop_.post([alive = std::weak_ptr<bool>(alive_), this] {
    if (alive.lock()) checkAwaited();
  });
}

bool EventRunner::useLineWith(const std::string& text) {
  auto line = std::find_if(seen_.begin(), seen_.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
  if (line == seen_.end()) return false;
  seen_.erase(line);
  return true;
}

void EventRunner::checkAwaited() {
  {
    std::lock_guard lock(mutex_);
    // Reset under the same lock as the search, so a line arriving afterwards posts a new check.
    checkPosted_ = false;
    if (!awaited_ || !useLineWith(*awaited_)) return;
    awaited_.reset();
  }
  holding_.clear();
  postStep();
}

void EventRunner::trace(const std::string& event) {
  tracing_ = true;
  fnd::trace(event);
  tracing_ = false;
}

}  // namespace qvb::app
