#pragma once
// Long work on pictures and files (decoding, re-encoding, album copies), on
// threads of its own, so the global queue's short work never waits behind
// it. Made with the app context and ended with its objects: its work holds
// them weakly or not at all.

#include "core/AppContext.h"
#include "foundation/GlobalQueue.h"

namespace qvb {

class PictureQueue {
 public:
  // Pictures decoded and files copied at once: a share's picture and an
  // album save go side by side; more would only add memory.
  static constexpr unsigned kThreads = 2;

  // The current app context's queue. Any thread.
  static fnd::GlobalQueue& shared() { return AppContext::current().shared<PictureQueue>().queue_; }
  static fnd::GlobalQueue& of(AppContext& ctx) { return ctx.shared<PictureQueue>().queue_; }

 private:
  fnd::GlobalQueue queue_{kThreads};
};

}  // namespace qvb
