/*
 * Builds the player on demand, starts it when the view loads, and pauses it with a question when
 * the network turns out to be mobile. The getters build on each other: playerView needs
 * playerModel, which needs playerFatherView. Network news takes two paths, the first probe through
 * internetStatus and statusRead, and later notifications through reachabilityChanged. Both end by
 * recording netStatus_, and neither asks again once alertClicked has set playInWWAN_.
 */
#include "services/media/PlayerVC.h"

#include "core/AppContext.h"
#include "foundation/Log.h"
#include "foundation/Url.h"
#include "ui/Image.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

// Only web addresses reach the player: another scheme (file:) would read
// local files.
std::string playableAddress(const std::string& text) {
  // Text that does not parse and any scheme but http or https give an empty address.
  auto url = fnd::Url::parse(text);
  if (url && (url->scheme() == "http" || url->scheme() == "https")) return url->absoluteString();
  fnd::log("video player: not a web address, not played");
  return {};
}

}  // namespace

PlayerVC::PlayerVC()
    : hostReach_(std::make_shared<fnd::Reachability>(AppContext::current().settings().reachabilityHost)) {}

PlayerVC::~PlayerVC() {
  // The token stays 0 if viewDidLoad never ran. The context may already be gone when the page
  // dies, so it is looked up in the form that can answer null.
  if (observer_)
    if (auto* ctx = AppContext::currentOrNull()) ctx->notificationCenter().removeObserver(observer_);
}

const std::shared_ptr<ui::View>& PlayerVC::playerFatherView() {
  if (!playerFatherView_) {
    playerFatherView_ = std::make_shared<ui::View>();
    view()->addSubview(playerFatherView_);
    viewDidLayoutSubviews();
  }
  return playerFatherView_;
}

const std::shared_ptr<ui::VideoPlayerModel>& PlayerVC::playerModel() {
  if (!playerModel_) {
    playerModel_ = std::make_shared<ui::VideoPlayerModel>();
    AppContext& ctx = AppContext::current();
    playerModel_->placeholderImage =
        ui::Image::named(ctx.bundle(), kPlaceholderImage, ui::Screen::main().scale());
    playerModel_->fatherView = playerFatherView();
  }
  playerModel_->title = videoTitle_;
  return playerModel_;
}

const std::shared_ptr<ui::VideoPlayerView>& PlayerVC::playerView() {
  if (!playerView_) {
    AppContext& ctx = AppContext::current();
    playerView_ = ui::VideoPlayerView::make(ctx.runLoop(), ctx.globalQueue());
    playerView_->playerControlView(std::make_shared<ui::VideoPlayerControlView>(), playerModel());
    // shared_from_this needs the page to be owned by a shared_ptr, so this cannot run from the
    // constructor. The delegate is weak because the page owns the player, and a strong one would
    // keep both alive forever.
    auto self = std::static_pointer_cast<PlayerVC>(shared_from_this());
    playerView_->setDelegate(std::weak_ptr<ui::VideoPlayerViewDelegate>(self));
    playerView_->setHasPreviewView(true);
  }
  return playerView_;
}

void PlayerVC::viewDidLoad() {
  netStatus_ = 0;
  view()->setBackgroundColor(ui::Color::black());
  // The address is read only here, so it must be set before the view loads. It goes into the model
  // before playerView() is called, so that a player made there starts with a model that has its
  // address.
  playerModel()->videoURL = playableAddress(videoUrl_);
  playerView()->autoPlayTheVideo();
  internetStatus();
  std::weak_ptr<PlayerVC> weak = std::static_pointer_cast<PlayerVC>(shared_from_this());
  observer_ = AppContext::current().notificationCenter().addObserver(
      fnd::Reachability::kNetworkReachabilityChangedNotification, [weak](const fnd::Notification& note) {
        if (auto self = weak.lock()) self->reachabilityChanged(note);
      });
}

void PlayerVC::viewDidLayoutSubviews() {
  if (!playerFatherView_) return;
  double inset = ui::isNotchedScreen() ? kNotchedInset : 0;
  const ui::Rect& b = view()->bounds();
  // A width of 812 on a notched screen gives x = 44 and a width of 812 - 88 = 724.
  playerFatherView_->setFrame({inset, 0, b.width() - 2 * inset, b.height()});
  // The player fills its father view, which has just turned.
  if (playerView_) {
    playerView_->setFrame(playerFatherView_->bounds());
    playerView_->setNeedsLayout();
  }
}

void PlayerVC::videoPlayerViewBackAction(ui::VideoPlayerView&) { dismissViewControllerAnimated(true); }

int PlayerVC::statusNumber(fnd::Reachability::Status status) {
  switch (status) {
    case fnd::Reachability::Status::NotReachable:
      return 0;
    case fnd::Reachability::Status::ReachableViaWiFi:
      return 1;
    case fnd::Reachability::Status::ReachableViaWWAN:
      return 2;
  }
  return 0;
}

void PlayerVC::internetStatus() {
  AppContext& ctx = AppContext::current();
  fnd::RunLoop* loop = &ctx.runLoop();
  std::weak_ptr<PlayerVC> weak = std::static_pointer_cast<PlayerVC>(shared_from_this());
  // Resolving the host may block: never on the main thread.
  ctx.globalQueue().async([reach = hostReach_, loop, weak] {
    fnd::Reachability::Status status = reach->currentStatus();
    loop->post([weak, status] {
      if (auto self = weak.lock()) self->statusRead(status);
    });
  });
}

void PlayerVC::statusRead(fnd::Reachability::Status status) {
  // The first reading asks whatever netStatus_ holds, as there is no earlier status to compare
  // with.
  if (status == fnd::Reachability::Status::ReachableViaWWAN && !playInWWAN_) askBeforeMobileNetwork();
  netStatus_ = statusNumber(status);
}

void PlayerVC::reachabilityChanged(const fnd::Notification& note) {
  auto status = fnd::Reachability::statusOf(note);
  if (!status) return;
  // Asks only on a change to mobile: from 1 to 2 it does, while a repeated report with netStatus_
  // already 2 does not. That is why netStatus_ is updated after this test.
  if (*status == fnd::Reachability::Status::ReachableViaWWAN && !playInWWAN_ && netStatus_ != 2)
    askBeforeMobileNetwork();
  netStatus_ = statusNumber(*status);
}

void PlayerVC::askBeforeMobileNetwork() {
  // Pausing comes before the check for an open question, so a new report stops playback even while
  // the alert is up.
  playerView()->pause();
  if (alert_.lock()) return;  // one question at a time
  auto alert = std::make_shared<ui::AlertView>("提示", kMobileNetworkMessage, "退出观看",
                                               std::vector<std::string>{"继续观看"});
  std::weak_ptr<PlayerVC> weak = std::static_pointer_cast<PlayerVC>(shared_from_this());
  alert->setClickHandler([weak](ui::AlertView&, int index) {
    if (auto self = weak.lock()) self->alertClicked(index);
  });
  alert_ = alert;
  alert->show();
}

// Index 0 is the leave button and closes the page. Any other index resumes playback, and the
// consent holds for the rest of this page's life, since nothing resets it.
void PlayerVC::alertClicked(int buttonIndex) {
  if (buttonIndex == 0) {
    dismissViewControllerAnimated(true);
    return;
  }
  playInWWAN_ = true;
  playerView()->play();
}

}  // namespace qvb
