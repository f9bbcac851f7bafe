#pragma once
// A completion handler that acts once: the first call counts, later calls are
// ignored, and a handler dropped without any call gives `fallback` (posted on
// the run loop, so it never runs inside a destructor).

#include <functional>
#include <memory>

#include "foundation/RunLoop.h"

namespace qvb::web {

template <class T>
std::function<void(T)> makeOnceHandler(fnd::RunLoop& loop, std::function<void(T)> act, T fallback) {
  struct State {
    fnd::RunLoop& loop;
    std::function<void(T)> act;
    T fallback;
    bool done = false;
    ~State() {
      if (done || !act) return;
      loop.post([act = std::move(act), fallback = fallback] { act(fallback); });
    }
  };
  std::shared_ptr<State> state(new State{loop, std::move(act), fallback});
  return [state](T value) {
    if (state->done) return;
    state->done = true;
    auto act = std::move(state->act);
    state->act = nullptr;
    if (act) act(value);
  };
}

}  // namespace qvb::web
