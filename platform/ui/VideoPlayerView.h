#pragma once
// A video player view with its own controls, over Player: a placeholder
// until the video is ready, a top bar (back, title), a bottom bar (play /
// pause, the times, the progress slider), a preview of the time under the
// finger while the slider is dragged, and the error when the video cannot
// be played. The model says what to play and where: the view fills the
// model's father view. Main thread only.

#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Player.h"
#include "ui/ProgressView.h"
#include "ui/View.h"

namespace qvb::fnd {
class GlobalQueue;
}

namespace qvb::ui {

class VideoPlayerView;

struct VideoPlayerModel {
  std::string title;
  // Empty: nothing can be played, and the view says so.
  std::string videoURL;
  ImagePtr placeholderImage;
  // The view the player is drawn in.
  std::weak_ptr<View> fatherView;
};

// Every member does nothing unless overridden.
class VideoPlayerViewDelegate {
 public:
  virtual ~VideoPlayerViewDelegate() = default;
  // The back control was tapped.
  virtual void videoPlayerViewBackAction(VideoPlayerView& view) {}
};

// The player's own controls.
class VideoPlayerControlView : public View {
 public:
  static constexpr double kBarHeight = 44;
  // What the error shows, above the player's reason.
  static constexpr const char* kErrorText = "视频无法播放";

  VideoPlayerControlView();
  std::string className() const override { return "VideoPlayerControlView"; }

  const std::shared_ptr<ImageView>& placeholderView() const { return placeholder_; }
  const std::shared_ptr<Button>& backButton() const { return back_; }
  const std::shared_ptr<Label>& titleLabel() const { return title_; }
  // Selected while playing.
  const std::shared_ptr<Button>& playButton() const { return play_; }
  const std::shared_ptr<Label>& currentTimeLabel() const { return current_; }
  const std::shared_ptr<Label>& totalTimeLabel() const { return total_; }
  const std::shared_ptr<ProgressView>& slider() const { return slider_; }
  // Shown while the slider is dragged: the time under the finger.
  const std::shared_ptr<View>& previewView() const { return preview_; }
  const std::shared_ptr<Label>& previewTimeLabel() const { return previewTime_; }
  const std::shared_ptr<Label>& errorLabel() const { return error_; }

  // "mm:ss", or "h:mm:ss" from an hour.
  static std::string timeText(double seconds);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ImageView> placeholder_;
  std::shared_ptr<View> topBar_, bottomBar_;
  std::shared_ptr<Button> back_, play_;
  std::shared_ptr<Label> title_, current_, total_, previewTime_, error_;
  std::shared_ptr<ProgressView> slider_;
  std::shared_ptr<View> preview_;
};

class VideoPlayerView : public View {
 public:
  // The loop and queue must outlive the view.
  static std::shared_ptr<VideoPlayerView> make(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue);
  ~VideoPlayerView() override;
  std::string className() const override { return "VideoPlayerView"; }

  // Installs the controls and the model: the view goes into the model's
  // father view, filling it, and shows the title and placeholder.
  void playerControlView(std::shared_ptr<VideoPlayerControlView> controlView,
                         std::shared_ptr<VideoPlayerModel> model);
  const std::shared_ptr<VideoPlayerControlView>& controlView() const { return controls_; }
  const std::shared_ptr<VideoPlayerModel>& playerModel() const { return model_; }
  std::shared_ptr<VideoPlayerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VideoPlayerViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Whether dragging the slider shows the preview.
  bool hasPreviewView() const { return hasPreview_; }
  void setHasPreviewView(bool has) { hasPreview_ = has; }

  // Loads the model's address and plays as soon as it is ready.
  void autoPlayTheVideo();
  void play();
  void pause();
  bool isPlaying() const { return player_->isPlaying(); }
  const std::shared_ptr<Player>& player() const { return player_; }

  // ---- Test drivers: the person's side of the controls ----
  void testTapBack();
  void testTapPlayPause();
  // The finger drags the slider to `fraction` (0...1) of the video and lifts
  // when `lift`: the preview shows meanwhile, the lift seeks.
  void testSlide(double fraction, bool lift = true);

  void layoutSubviews() override;

 private:
  VideoPlayerView(fnd::RunLoop& mainLoop, fnd::GlobalQueue& queue);
  void build();
  void statusChanged(Player::Status status);
  void refresh();
  void scheduleTick();

  fnd::RunLoop& loop_;
  std::shared_ptr<Player> player_;
  std::shared_ptr<VideoPlayerControlView> controls_;
  std::shared_ptr<VideoPlayerModel> model_;
  std::weak_ptr<VideoPlayerViewDelegate> delegate_;
  bool hasPreview_ = false;
  std::optional<fnd::RunLoop::TimerId> tick_;
};

}  // namespace qvb::ui
