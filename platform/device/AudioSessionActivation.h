#pragma once
// Whether the app's shared audio session is active, and for what: playback
// keeps sound going while the app is away. One per app (AppContext::shared);
// the model is the fake; changes are traced. Any thread.

#include <mutex>

#include "foundation/Log.h"

namespace qvb::dev {

class AudioSessionActivation {
 public:
  enum class Category { SoloAmbient, Playback };

  bool active() const {
    std::lock_guard lock(mutex_);
    return active_;
  }
  Category category() const {
    std::lock_guard lock(mutex_);
    return category_;
  }
  void setActive(bool on) {
    {
      std::lock_guard lock(mutex_);
      active_ = on;
    }
    fnd::trace(on ? "audio-session active" : "audio-session inactive");
  }
  void setCategory(Category category) {
    {
      std::lock_guard lock(mutex_);
      category_ = category;
    }
    fnd::trace(category == Category::Playback ? "audio-session category=playback"
                                              : "audio-session category=soloAmbient");
  }

 private:
  mutable std::mutex mutex_;
  bool active_ = false;
  Category category_ = Category::SoloAmbient;
};

}  // namespace qvb::dev
