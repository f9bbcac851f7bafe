/*
 * Draws playback controls over a Player and keeps them in step with it. make() wires the player's
 * callbacks, playerControlView() attaches controls and a model, and autoPlayTheVideo() then loads
 * the address and starts. Status changes, play, pause, end of video and seeks all lead to
 * refresh(), which copies the player's state into the controls. While the player is playing,
 * refresh() also keeps a one-shot timer going that calls it again.
 */
#include "ui/VideoPlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/GlobalQueue.h"
#include "foundation/Log.h"

namespace qvb::ui {

namespace {

constexpr double kTickSeconds = 1;
constexpr double kPreviewWidth = 120, kPreviewHeight = 80;

std::shared_ptr<Label> whiteLabel(double size, TextAlignment alignment) {
  auto label = std::make_shared<Label>();
  label->setTextColor(Color::white());
  label->setFont(Font::systemFont(size));
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

VideoPlayerControlView::VideoPlayerControlView() {
  placeholder_ = std::make_shared<ImageView>();
  placeholder_->setContentMode(ContentMode::ScaleAspectFit);
  addSubview(placeholder_);

  topBar_ = std::make_shared<View>();
  topBar_->setBackgroundColor(Color::black().withAlpha(0.3));
  addSubview(topBar_);
  back_ = std::make_shared<Button>();
  back_->setTitle(std::string("返回"));
  back_->setTitleColor(Color::white());
  topBar_->addSubview(back_);
  title_ = whiteLabel(16, TextAlignment::Left);
  topBar_->addSubview(title_);

  bottomBar_ = std::make_shared<View>();
  bottomBar_->setBackgroundColor(Color::black().withAlpha(0.3));
  addSubview(bottomBar_);
  play_ = std::make_shared<Button>();
  play_->setTitle(std::string("播放"));
  play_->setTitle(std::string("暂停"), ControlState::Selected);
  play_->setTitleColor(Color::white());
  bottomBar_->addSubview(play_);
  current_ = whiteLabel(12, TextAlignment::Center);
  // Shows "00:00" until the player's times are copied in.
  current_->setText(timeText(0));
  bottomBar_->addSubview(current_);
  slider_ = std::make_shared<ProgressView>();
  slider_->setProgressTintColor(Color::white());
  slider_->setTrackTintColor(Color::white().withAlpha(0.3));
  bottomBar_->addSubview(slider_);
  total_ = whiteLabel(12, TextAlignment::Center);
  total_->setText(timeText(0));
  bottomBar_->addSubview(total_);

  preview_ = std::make_shared<View>();
  preview_->setBackgroundColor(Color::black().withAlpha(0.6));
  preview_->setCornerRadius(4);
  preview_->setHidden(true);
  addSubview(preview_);
  previewTime_ = whiteLabel(14, TextAlignment::Center);
  preview_->addSubview(previewTime_);

  error_ = whiteLabel(15, TextAlignment::Center);
  error_->setNumberOfLines(0);
  error_->setHidden(true);
  addSubview(error_);
}

// Fractions are dropped, and negative, infinite or NaN input counts as 0. For example, 65.9 gives
// "01:05", and 3725 gives "1:02:05", the minutes being 3725 / 60 = 62, then 62 % 60 = 2.
std::string VideoPlayerControlView::timeText(double seconds) {
  long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
  char buf[32];
  if (total >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", total / 60, total % 60);
  return buf;
}

// The slider fills what the play button and the two 50-point time labels leave: at width 320 it
// starts at 94 and is 176 wide, ending at 270 where the total time begins. The max calls keep
// widths from going negative in a narrow view.
void VideoPlayerControlView::layoutSubviews() {
  double w = width(), h = height();
  placeholder_->setFrame(bounds());
  topBar_->setFrame({0, 0, w, kBarHeight});
  back_->setFrame({0, 0, kBarHeight, kBarHeight});
  title_->setFrame({kBarHeight + 8, 0, std::max(0.0, w - kBarHeight - 16), kBarHeight});
  bottomBar_->setFrame({0, h - kBarHeight, w, kBarHeight});
  play_->setFrame({0, 0, kBarHeight, kBarHeight});
  current_->setFrame({kBarHeight, 0, 50, kBarHeight});
  total_->setFrame({w - 50, 0, 50, kBarHeight});
  slider_->setFrame({kBarHeight + 50, kBarHeight / 2 - 1, std::max(0.0, w - kBarHeight - 100), 2});
  preview_->setFrame({(w - kPreviewWidth) / 2, (h - kPreviewHeight) / 2, kPreviewWidth, kPreviewHeight});
  previewTime_->setFrame(preview_->bounds());
  error_->setFrame({20, h / 2 - 30, std::max(0.0, w - 40), 60});
}

std::shared_ptr<VideoPlayerView> VideoPlayerView::make(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue) {
  // The constructor is private, which rules out make_shared. build() runs separately because
  // shared_from_this() works only once a shared_ptr owns the view.
  std::shared_ptr<VideoPlayerView> view(new VideoPlayerView(mainLoop, queue));
  view->build();
  return view;
}

VideoPlayerView::VideoPlayerView(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue)
    : loop_(mainLoop), player_(Player::make(mainLoop, queue)) {
  setBackgroundColor(Color::black());
}

// The player is handed out as a shared_ptr and may outlive the view, so its callbacks are dropped
// here along with the pending tick.
VideoPlayerView::~VideoPlayerView() {
  if (tick_) loop_.cancel(*tick_);
  player_->statusChanged = nullptr;
  player_->playedToEnd = nullptr;
}

void VideoPlayerView::build() {
  // The view owns the player and the player owns these callbacks, so a strong pointer here would
  // be a cycle that never frees either.
  std::weak_ptr<VideoPlayerView> weak = std::static_pointer_cast<VideoPlayerView>(shared_from_this());
  player_->statusChanged = [weak](Player::Status status) {
    if (auto self = weak.lock()) self->statusChanged(status);
  };
  player_->playedToEnd = [weak] {
    if (auto self = weak.lock()) self->refresh();
  };
}

// Passing null controls or a null model takes the old controls away and stops there; until both
// are set, autoPlayTheVideo() does nothing. If the father view has expired, the view stays
// wherever it was.
void VideoPlayerView::playerControlView(std::shared_ptr<VideoPlayerControlView> controlView,
                                        std::shared_ptr<VideoPlayerModel> model) {
  if (controls_) controls_->removeFromSuperview();
  controls_ = std::move(controlView);
  model_ = std::move(model);
  if (!controls_ || !model_) return;
  addSubview(controls_);
  std::weak_ptr<VideoPlayerView> weak = std::static_pointer_cast<VideoPlayerView>(shared_from_this());
  controls_->backButton()->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->testTapBack();
  });
  controls_->playButton()->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->testTapPlayPause();
  });
  controls_->titleLabel()->setText(model_->title);
  controls_->placeholderView()->setImage(model_->placeholderImage);
  if (auto father = model_->fatherView.lock()) {
    setFrame(father->bounds());
    father->addSubview(shared_from_this());
  }
  setNeedsLayout();
}

void VideoPlayerView::layoutSubviews() {
  // Follows the actual superview rather than the model's father view, so a resized parent is
  // picked up at the next layout.
  if (auto* father = superview()) setFrame(father->bounds());
  if (controls_) controls_->setFrame(bounds());
}

void VideoPlayerView::autoPlayTheVideo() {
  if (!model_ || !controls_) return;
  controls_->titleLabel()->setText(model_->title);
  // With no address the player is left untouched, and the error label is the only thing shown.
  if (model_->videoURL.empty()) {
    controls_->errorLabel()->setText(std::string(VideoPlayerControlView::kErrorText) + "\n" +
                                     "没有可播放的地址");
    controls_->errorLabel()->setHidden(false);
    fnd::trace("player failed \"\": no address");
    return;
  }
  player_->setURL(model_->videoURL);
  player_->play();
  refresh();
}

void VideoPlayerView::play() {
  player_->play();
  refresh();
}

void VideoPlayerView::pause() {
  player_->pause();
  refresh();
}

// The total time is written here and not in refresh(), as the duration is read once the player
// reports it is ready. A status that arrives before controls are attached is ignored.
void VideoPlayerView::statusChanged(Player::Status status) {
  if (!controls_) return;
  if (status == Player::Status::ReadyToPlay) {
    controls_->placeholderView()->setHidden(true);
    controls_->totalTimeLabel()->setText(VideoPlayerControlView::timeText(player_->duration()));
  } else if (status == Player::Status::Failed) {
    controls_->errorLabel()->setText(std::string(VideoPlayerControlView::kErrorText) + "\n" +
                                     player_->error());
    controls_->errorLabel()->setHidden(false);
  }
  refresh();
}

void VideoPlayerView::refresh() {
  if (!controls_) return;
  controls_->playButton()->setSelected(player_->isPlaying());
  double duration = player_->duration();
  double now = player_->currentTime();
  controls_->currentTimeLabel()->setText(VideoPlayerControlView::timeText(now));
  // A duration of 0 would divide by zero, so progress stays 0 until there is one; 30 seconds of
  // 120 gives 0.25.
  controls_->slider()->setProgress(duration > 0 ? now / duration : 0);
  if (player_->isPlaying())
    scheduleTick();
  else if (tick_) {
    loop_.cancel(*tick_);
    tick_.reset();
  }
}

void VideoPlayerView::scheduleTick() {
  // At most one tick is pending, however often refresh() is called.
  if (tick_) return;
  std::weak_ptr<VideoPlayerView> weak = std::static_pointer_cast<VideoPlayerView>(shared_from_this());
  tick_ = loop_.postAfter(kTickSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The timer has fired, so its id is dropped first; otherwise scheduleTick() would see it as
    // pending and the updates would stop after one tick.
    self->tick_.reset();
    self->refresh();
  });
}

void VideoPlayerView::testTapBack() {
  if (auto d = delegate()) d->videoPlayerViewBackAction(*this);
}

void VideoPlayerView::testTapPlayPause() {
  // Also pauses when the player merely wants to play, so a second tap takes back a start that has
  // not happened yet.
  if (player_->isPlaying() || player_->wantsToPlay())
    pause();
  else
    play();
}

void VideoPlayerView::testSlide(double fraction, bool lift) {
  if (!controls_ || player_->status() != Player::Status::ReadyToPlay) return;
  // NaN is caught first, since clamp would pass it through. A fraction of 0.5 in a 120-second
  // video gives 60, previewed as "01:00".
  double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  double at = f * player_->duration();
  controls_->slider()->setProgress(f);
  if (hasPreview_) {
    controls_->previewTimeLabel()->setText(VideoPlayerControlView::timeText(at));
    controls_->previewView()->setHidden(false);
  }
  // Without a lift only the controls change; the player keeps its position until the finger is
  // raised.
  if (!lift) return;
  // Hidden whatever hasPreview_ says, so switching the preview off in mid-drag cannot leave it on
  // screen.
  controls_->previewView()->setHidden(true);
  player_->seek(at);
  refresh();
}

}  // namespace qvb::ui
