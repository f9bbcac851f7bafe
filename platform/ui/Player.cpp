/*
 * Reads a media address with GStreamer on a queue, then keeps the playing position on the run
 * loop's clock. Setting an address clears the old state and starts a discovery, whose answer is
 * posted back to the loop and makes the player ready or failed. While playing, the position is
 * worked out from a stored base and a start time, and one timer stands for the end of the media.
 * Seeking, pausing or changing the address must therefore cancel that timer along with changing
 * the base.
 */
#include "ui/Player.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "foundation/AddressRules.h"
#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"
#include "ui/GraphicsContext.h"
#include "ui/TraceText.h"

namespace qvb::ui {

namespace {

// Starts GStreamer once per process and remembers the outcome, so after a failed start each later
// call reports the same reason without trying again.
bool gstreamerReady(std::string& error) {
  static std::once_flag once;
  static bool ready = false;
  static std::string why;
  std::call_once(once, [] {
    GError* err = nullptr;
    ready = gst_init_check(nullptr, nullptr, &err);
    if (!ready) why = err ? err->message : "GStreamer did not start";
    if (err) g_error_free(err);
  });
  if (!ready) error = why;
  return ready;
}

// GStreamer's own objects, released on every path.
struct Discovery {
  GstDiscoverer* discoverer = nullptr;
  GstDiscovererInfo* info = nullptr;
  GError* error = nullptr;
  GList* videos = nullptr;
  ~Discovery() {
    if (videos) gst_discoverer_stream_info_list_free(videos);
    if (info) g_object_unref(info);
    if (discoverer) g_object_unref(discoverer);
    if (error) g_error_free(error);
  }
};

}  // namespace

std::optional<Player::Media> Player::discover(const std::string& url, std::string& error,
                                              double timeoutSeconds) {
  if (!gstreamerReady(error)) return std::nullopt;
  if (!gst_uri_is_valid(url.c_str())) {
    error = "not a media address";
    return std::nullopt;
  }
  Discovery d;
  d.discoverer = gst_discoverer_new(static_cast<GstClockTime>(timeoutSeconds * GST_SECOND), &d.error);
  if (!d.discoverer) {
    error = d.error ? d.error->message : "no discoverer";
    return std::nullopt;
  }
  d.info = gst_discoverer_discover_uri(d.discoverer, url.c_str(), &d.error);
  // Any result but OK counts as unreadable, including a discovery that ran out of time.
  if (!d.info || gst_discoverer_info_get_result(d.info) != GST_DISCOVERER_OK) {
    error = d.error ? d.error->message : "the media cannot be read";
    return std::nullopt;
  }
  Media media;
  // GStreamer counts in nanoseconds, so 2,500,000,000 becomes 2.5 seconds.
  media.duration = static_cast<double>(gst_discoverer_info_get_duration(d.info)) / GST_SECOND;
  d.videos = gst_discoverer_info_get_video_streams(d.info);
  if (d.videos) {
    // With several video streams, the first in the list gives the size.
    auto* video = GST_DISCOVERER_VIDEO_INFO(d.videos->data);
    media.hasVideo = true;
    media.width = static_cast<int>(gst_discoverer_video_info_get_width(video));
    media.height = static_cast<int>(gst_discoverer_video_info_get_height(video));
  }
  if (!media.hasVideo && !gst_discoverer_info_get_audio_streams(d.info)) {
    error = "no audio or video in the media";
    return std::nullopt;
  }
  return media;
}

std::shared_ptr<Player> Player::make(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue) {
  return std::shared_ptr<Player>(new Player(mainLoop, queue));
}

Player::~Player() { stopClock(); }

void Player::setURL(std::string url) {
  // The old media's end timer would otherwise still fire and could end the new media early.
  stopClock();
  url_ = std::move(url);
  status_ = Status::Unknown;
  media_ = {};
  error_.clear();
  playing_ = false;
  position_ = 0;
  // Numbers this address, so that a slower answer for an earlier one is dropped. The wish to play
  // is left as it was: a player that was playing goes on with the new media once it is ready.
  unsigned generation = ++generation_;
  std::weak_ptr<Player> weak = weak_from_this();
  fnd::RunLoop* loop = &loop_;
  // The weak pointer lets the player go away during a discovery. The loop is held by a bare
  // pointer and must outlive the queued work.
  queue_.async([weak, loop, generation, url = url_] {
    std::string error;
    auto media = discover(url, error);
    loop->post([weak, generation, media, error] {
      if (auto self = weak.lock()) self->discovered(generation, media, error);
    });
  });
}

void Player::discovered(unsigned generation, std::optional<Media> media, std::string error) {
  if (generation != generation_) return;
  if (media) {
    status_ = Status::ReadyToPlay;
    media_ = *media;
    fnd::trace("player ready " + traceQuote(fnd::addressForLog(url_)) + " " +
               describeNumber(media_.duration) + "s");
  } else {
    status_ = Status::Failed;
    error_ = std::move(error);
    // A failure drops the wish to play, so the next address does not start by itself.
    wantsToPlay_ = false;
    fnd::trace("player failed " + traceQuote(fnd::addressForLog(url_)) + ": " + traceQuote(error_));
  }
  auto self = shared_from_this();
  // A play asked for before starts first, so the listener sees it playing.
  if (status_ == Status::ReadyToPlay && wantsToPlay_) play();
  if (statusChanged) statusChanged(status_);
}

double Player::currentTime() const {
  if (!playing_) return position_;
  // With a base of 4, started at 100 and the loop now at 103, the position is 7. The cap covers an
  // end timer that runs late.
  return std::min(media_.duration, position_ + (loop_.now() - startedAt_));
}

void Player::play() {
  // Remembered even when the media is not ready yet; discovered() then makes the call again.
  wantsToPlay_ = true;
  if (status_ != Status::ReadyToPlay || playing_) return;
  if (position_ >= media_.duration) position_ = 0;  // from the start again
  playing_ = true;
  fnd::trace("player play " + traceQuote(fnd::addressForLog(url_)) + " at " + describeNumber(position_) +
             "s");
  startClock();
}

void Player::pause() {
  wantsToPlay_ = false;
  if (!playing_) return;
  // Must come before playing_ is cleared, as currentTime() would then return the old base.
  position_ = currentTime();
  playing_ = false;
  stopClock();
  fnd::trace("player pause at " + describeNumber(position_) + "s");
}

void Player::seek(double seconds) {
  double to = std::clamp(seconds, 0.0, media_.duration);
  if (!playing_) {
    position_ = to;
    return;
  }
  // The timer was set for the old position, so it is replaced. A seek to the very end leaves a
  // timer of zero delay, and the end is still reported from the loop.
  stopClock();
  position_ = to;
  startClock();
}

void Player::startClock() {
  // Counts from position_, so callers set that first; the timer runs for what is left, 6 seconds
  // at position 4 of 10.
  startedAt_ = loop_.now();
  std::weak_ptr<Player> weak = weak_from_this();
  endTimer_ = loop_.postAfter(std::max(0.0, media_.duration - position_), [weak] {
    auto self = weak.lock();
    if (!self || !self->playing_) return;
    // All state is settled before the listener runs, so it may call play() at once, which starts
    // again from 0.
    self->endTimer_.reset();
    self->position_ = self->media_.duration;
    self->playing_ = false;
    self->wantsToPlay_ = false;
    fnd::trace("player ended");
    if (self->playedToEnd) self->playedToEnd();
  });
}

void Player::stopClock() {
  if (endTimer_) loop_.cancel(*endTimer_);
  endTimer_.reset();
}

}  // namespace qvb::ui
