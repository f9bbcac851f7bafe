#pragma once
// A media player, headless: the media's facts (duration, whether it has
// video, its size, or why it cannot be played) come from GStreamer's
// discoverer, which reads the address off the main thread; playing is a
// clock on the run loop that ends after the duration. Nothing is decoded or
// shown. Traces "player ready", "player play", "player pause", "player ended"
// and "player failed". Main thread only, except discover().

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/RunLoop.h"

namespace qvb::fnd {
class GlobalQueue;
}

namespace qvb::ui {

class Player : public std::enable_shared_from_this<Player> {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };
  struct Media {
    double duration = 0;  // seconds
    bool hasVideo = false;
    int width = 0, height = 0;
  };

  // Both must outlive the player.
  static std::shared_ptr<Player> make(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue);
  ~Player();

  // Starts reading the media at `url`; the status changes on the main
  // thread once it is known. A play() asked before plays once it is ready.
  void setURL(std::string url);
  const std::string& url() const { return url_; }
  Status status() const { return status_; }
  // Known once ready.
  const Media& media() const { return media_; }
  double duration() const { return media_.duration; }
  // Why the media cannot be played, once failed.
  const std::string& error() const { return error_; }

  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  bool wantsToPlay() const { return wantsToPlay_; }
  double currentTime() const;
  // Clamped to the media; keeps playing or paused.
  void seek(double seconds);

  // Main thread: after each change of status, and at the media's end.
  std::function<void(Status status)> statusChanged;
  std::function<void()> playedToEnd;

  // The media's facts, or nullopt with the reason in `error`; blocks for
  // up to `timeoutSeconds`. Any thread.
  static std::optional<Media> discover(const std::string& url, std::string& error,
                                       double timeoutSeconds = 15);

 private:
  Player(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue) : loop_(mainLoop), queue_(queue) {}
  void discovered(unsigned generation, std::optional<Media> media, std::string error);
  void startClock();
  void stopClock();

  fnd::RunLoop& loop_;
  fnd::GlobalQueue& queue_;
  std::string url_;
  unsigned generation_ = 0;
  Status status_ = Status::Unknown;
  Media media_;
  std::string error_;
  bool playing_ = false;
  bool wantsToPlay_ = false;
  double position_ = 0;   // where the clock last started or stopped
  double startedAt_ = 0;  // the loop's time when it started
  std::optional<fnd::RunLoop::TimerId> endTimer_;
};

}  // namespace qvb::ui
