/*
 * Runs what covers the app while it starts: a launch image, then perhaps an advertisement picture,
 * local animation or video, each with a countdown. Three conditions hold the covers in place:
 * startPageTime_ must be 0, count_ must not be above 0 (for advertisements) and isReachProgress_
 * must be set. Timers, replies and the page's progress each open one and then try removeStartView
 * or removeAD again, which return quietly while another is closed. An advertisement comes from
 * what an earlier launch stored, while the reply to this launch's request fills the cache for the
 * next. When no cover is left, launchPagesGone posts one notification.
 */
#include "shell/LaunchPages.h"

#include <algorithm>
#include <cstdio>

#include "core/AppContext.h"
#include "core/Config.h"
#include "foundation/Files.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Url.h"
#include "foundation/UserDefaults.h"
#include "foundation/ValueBounds.h"
#include "services/download/LCDownloadManager.h"
#include "shell/DataRequest.h"
#include "shell/DictionaryCategories.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/ImageLoader.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextMeasure.h"
#include "ui/UIContext.h"

namespace qvb {

namespace {

// The download writes to this name and the playback reads it, so both must keep using the same
// one.
constexpr const char* kVideoFile = "wuvowebappVideo.mp4";

std::string textOf(const fnd::Value& dict, std::string_view key) {
  return fnd::textOrEmpty(fnd::member(dict, key));
}

std::string skipTitle(long long seconds) { return configText("jumpCanRedeploy") + std::to_string(seconds); }

}  // namespace

LaunchPages::LaunchPages(AppContext& context) : context_(context) {}

// Ends both repeating timers with the object. A late tick would find its weak pointer empty and do
// nothing.
LaunchPages::~LaunchPages() {
  stopCountdown();
  if (videoTimer_) videoTimer_->invalidate();
}

LaunchPages& LaunchPages::shared() { return AppContext::current().shared<LaunchPages>(); }

std::filesystem::path LaunchPages::advImageFile() const {
  return context_.sandbox().caches() / "advimage" / "adv.png";
}

std::filesystem::path LaunchPages::advVideoFile() { return LCDownloadManager::downloadFolder() / kVideoFile; }

// The container is held weakly, so this is null once it is gone, and callers must test it before
// adding views. The pointer owns nothing; fetch it anew for each use rather than storing it.
ui::View* LaunchPages::containerView() const {
  auto container = container_.lock();
  return container ? container->view().get() : nullptr;
}

// Falls back to an empty object when nothing, or something other than an object, is stored, so
// callers can look up fields without a check of their own.
fnd::Value LaunchPages::advdata() const {
  auto stored = context_.userDefaults().objectForKey("advdata");
  return stored && stored->is_object() ? *stored : fnd::Value::object();
}

bool LaunchPages::advdataEmpty() const { return advdata().empty(); }

// The setting as it stands. startPageTime_ differs from it: it turns 0 into 5 and is later set to
// 0 to let the covers go, so it no longer tells the configured length.
long long LaunchPages::rawStartPageTime() const { return configInt("startPageTime"); }

// Runs a step on the run loop if this object still exists by then. Negative delays become 0, and
// even a delay of 0 goes through the loop instead of running inside the caller.
void LaunchPages::after(double seconds, std::function<void(LaunchPages&)> step) {
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  context_.runLoop().postAfter(std::max(0.0, seconds), [weak, step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

// ---- the launch image ----

void LaunchPages::addStartView() {
  // The type is read here and kept for the whole launch: "1" shows the launch image and the
  // advertisement one after the other, while other values lay the advertisement over the launch
  // image.
  advTypeString_ = configText("adveType");
  ui::View* root = containerView();
  if (!root) return;
  imageView_ = fullScreenImage(ui::Image::named(context_.bundle(), "MyNewlauchImg.png", 1), "launchImage");
  root->addSubview(imageView_);
  // With this setting off there is neither a wait nor an advertisement request: the image goes at
  // once and the end is announced.
  if (!configOn("isRemoveLaunchImg")) {
    removeLaunchImageNow();
    launchPagesGone();
    return;
  }
  // A missing or zero time counts as 5 seconds. Until some step sets startPageTime_ to 0,
  // removeStartView and removeAD do nothing.
  long long time = rawStartPageTime();
  startPageTime_ = time == 0 ? 5 : time;
  // The launch image gets its own skip button only when no stored advertisement is waiting, since
  // an advertisement brings its own countdown.
  if (advdataEmpty() && configOn("isShowSkip") && !configOn("isGifADV")) {
    count_ = startPageTime_;
    addTimeButton(*imageView_);
    startCountdown();
  }
  if (configOn("is_adve")) {
    // With a time of 3, type "1" sends the request after 3 seconds, with startPageTime_ already 0.
    // Other types send it at once, and the launch image stays while the reply is on its way.
    if (advTypeString_ == "1") {
      after(static_cast<double>(startPageTime_), [](LaunchPages& self) {
        self.startPageTime_ = 0;
        self.getAD();
      });
    } else {
      getAD();
    }
    return;
  }
  after(static_cast<double>(startPageTime_), [](LaunchPages& self) {
    self.startPageTime_ = 0;
    // This first try works only if isReachProgress_ is already set. The step posted after it sets
    // the flag itself, so the launch image goes even if the page never reported its progress.
    self.removeStartView();
    self.after(0, [](LaunchPages& again) {
      again.isReachProgress_ = true;
      again.removeStartView();
    });
  });
}

std::shared_ptr<ui::ImageView> LaunchPages::fullScreenImage(ui::ImagePtr image, const char* identifier) {
  auto view = std::make_shared<ui::ImageView>(std::move(image));
  ui::View* root = containerView();
  view->setFrame(root ? root->bounds() : ui::Rect{});
  view->setContentMode(ui::ContentMode::ScaleToFill);
  // Needed because the skip button is a subview of this image and the advertisement's tap
  // recogniser sits on it.
  view->setUserInteractionEnabled(true);
  view->setAccessibilityIdentifier(identifier);
  return view;
}

// One button serves both the launch image and the advertisement: later calls only renew its title
// and add it to the new view. In a container 400 wide it sits at x 330, which leaves 10 points on
// the right.
void LaunchPages::addTimeButton(ui::View& on) {
  if (!timeButton_) {
    double width = containerView() ? containerView()->width() : on.width();
    timeButton_ = std::make_shared<ui::Button>(ui::Rect{width - 70, 60, 60, 30});
    timeButton_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    timeButton_->setTitleColor(ui::Color::white());
    timeButton_->titleLabel().setFont(ui::Font::systemFont(13));
    timeButton_->titleLabel().setTextAlignment(ui::TextAlignment::Center);
    timeButton_->setCornerRadius(5);
    timeButton_->setClipsToBounds(true);
    timeButton_->setAccessibilityIdentifier("skip");
    std::weak_ptr<LaunchPages> weak = weak_from_this();
    timeButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
      if (auto self = weak.lock()) self->tapAction1();
    });
  }
  setTimeTitle();
  on.addSubview(timeButton_);
}

void LaunchPages::setTimeTitle() {
  if (timeButton_) timeButton_->setTitle(skipTitle(count_));
}

void LaunchPages::startCountdown() {
  // The launch image's countdown may still be running when a picture starts its own; two timers
  // would take two from count_ each second.
  stopCountdown();
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  countDownTimer_ = fnd::Timer::scheduled(context_.runLoop(), 1, true, [weak](fnd::Timer&) {
    if (auto self = weak.lock()) self->timeAction();
  });
}

void LaunchPages::stopCountdown() {
  if (countDownTimer_) countDownTimer_->invalidate();
  countDownTimer_.reset();
}

// A launch time under a second, or a negative one, starts the count at 0 or
// below: it ends there rather than counting on.
void LaunchPages::timeAction() {
  --count_;
  // A count of 3 shows 2, 1 and 0 on the ticks at one, two and three seconds, and the last of them
  // ends the timer. Clearing startPageTime_ as well lets removeAD pass.
  if (count_ <= 0) {
    stopCountdown();
    startPageTime_ = 0;
    if (isReachProgress_) {
      removeAD();
    } else {
      // The page has not reported its progress yet. The countdown overrides that one loop step
      // later, so a slow page cannot hold the advertisement past its time.
      after(0, [](LaunchPages& self) {
        self.count_ = 0;
        self.isReachProgress_ = true;
        self.removeAD();
      });
    }
  }
  setTimeTitle();
}

// ---- the advertisement request ----

void LaunchPages::getAD() {
  // Asks for the advertisement and picks what this launch shows. Each path that shows nothing sets
  // startPageTime_ to 0 before removeStartView, which would otherwise return without doing
  // anything.
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  DataRequest().PostForUrl(
      configText("api_adve"), nullptr,
      [weak](const DataRequest::Handle&, const fnd::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        auto& defaults = self->context_.userDefaults();
        // A guide launch only refreshes what the next launch shows.
        const bool shows = !self->showIntroductionView;
        if (!reply.is_object() || textOf(reply, "code") != "200") {
          if (configOn("isGifADV")) {
            if (shows) self->showLocalAdvGif();
          } else {
            // A refused request also forgets the stored advertisement, so the next launch does not
            // start from it. A network error, handled further down, leaves it stored.
            defaults.removeObjectForKey("advdata");
            self->startPageTime_ = 0;
            self->removeStartView();
          }
          return;
        }
        const fnd::Value* datas = fnd::member(reply, "datas");
        if (!datas || !datas->is_object()) {
          self->startPageTime_ = 0;
          self->removeStartView();
          return;
        }
        if (textOf(*datas, "ad_type") == "1") {
          // This launch shows what the last one stored; the reply is for the next.
          if (shows) self->showADView();
          self->refreshCache(*datas);
        } else if (shows) {
          self->startPageTime_ = 0;
          self->removeStartView();
        }
        // Must stay after showADView, which reads the stored data. With A stored and B in the
        // reply, this launch shows A, fetches B's file if needed and stores B.
        defaults.setObject("advdata", fnd::withoutNulls(*datas));
      },
      [weak](const DataRequest::Handle&, const fnd::HttpError&) {
        auto self = weak.lock();
        if (!self) return;
        // The local animation stands in only when no advertisement is stored; with one stored, the
        // launch goes on without showing any.
        if (configOn("isGifADV") && self->advdataEmpty()) {
          if (!self->showIntroductionView) self->showLocalAdvGif();
        } else {
          self->startPageTime_ = 0;
          self->removeStartView();
        }
      });
}

// Chooses by the stored data: a video or picture for "ad_type" "1", else the local animation if it
// is turned on, else just the wait. For type "1" of "adveType" that wait is already 0, as the
// launch time ran out before the request.
void LaunchPages::showADView() {
  fnd::Value adv = advdata();
  if (textOf(adv, "ad_type") == "1") {
    advUrl_ = textOf(adv, "ad_url");
    if (fnd::boolValue(fnd::member(adv, "is_video")))
      showVideoAdv(adv);
    else
      showAdvImage(adv);
    return;
  }
  if (configOn("isGifADV")) {
    showLocalAdvGif();
    return;
  }
  after(static_cast<double>(startPageTime_), [](LaunchPages& self) {
    self.startPageTime_ = 0;
    self.removeAD();
  });
}

void LaunchPages::showAdvImage(const fnd::Value& adv) {
  std::string pic = textOf(adv, "ad_pic");
  // The saved file carries no address of its own, so "localImgStr" tells which picture it holds.
  // An advertisement without a picture address never matches.
  bool described = !pic.empty() && pic == context_.userDefaults().stringForKey("localImgStr");
  std::error_code error;
  bool onDisk = std::filesystem::is_regular_file(advImageFile(), error);
  if (!described) {
    if (configOn("isGifADV"))
      showLocalAdvGif();
    else
      fadeLaunchImage();
    // This only saves the picture for a later launch; the current one does not wait for it.
    loadAdvImage(pic);
    return;
  }
  if (!onDisk) {
    loadAdvImage(pic);
    fadeLaunchImage();
    return;
  }
  // The delay comes in milliseconds: 3000 gives 3 seconds. For types other than "1" the configured
  // launch time is the least, so a delay of 2 seconds with a setting of 5 shows for 5. The raw
  // setting is used because startPageTime_ may already be 0.
  double delay = fnd::floatValue(fnd::member(adv, "ad_delay_time")) / 1000;
  if (advTypeString_ == "1") {
    removeLaunchImageNow();
  } else {
    delay = std::max(delay, static_cast<double>(rawStartPageTime()));
  }
  if (delay == 0) {
    fadeLaunchImage();
    return;
  }
  // Fractions are cut here, so 3500 milliseconds show for 3 seconds.
  showAdvPicture(ui::Image::fromFile(advImageFile()), static_cast<long long>(delay));
}

// The picture over the launch image, tappable, with its countdown; it goes
// after `seconds` by itself.
void LaunchPages::showAdvPicture(ui::ImagePtr picture, long long seconds) {
  ui::View* root = containerView();
  if (!root) return;
  // A count above 0 keeps removeAD from taking the picture away before its time.
  count_ = seconds;
  advImageView_ = fullScreenImage(std::move(picture), "advertisement");
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  advImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->goToAdv();
      },
      "goToAdv"));
  root->addSubview(advImageView_);
  addTimeButton(*advImageView_);
  startCountdown();
  // A second way out beside the countdown. The animation changes nothing and serves only for its
  // completion, which clears startPageTime_ and tries removeAD; that still returns if count_ is
  // above 0.
  after(static_cast<double>(seconds), [](LaunchPages& self) {
    std::weak_ptr<LaunchPages> weak = self.weak_from_this();
    ui::View::animate(
        1, [] {},
        [weak](bool) {
          if (auto again = weak.lock()) {
            again->startPageTime_ = 0;
            again->removeAD();
          }
        });
  });
}

void LaunchPages::showLocalAdvGif() {
  auto path = context_.bundle().pathForResource(configText("LauchStartGif"), "");
  // If the resource is not found the picture stays null, and the view and its countdown are put up
  // all the same.
  ui::ImagePtr gif = path ? ui::Image::fromFile(*path) : nullptr;
  long long seconds = rawStartPageTime();
  if (advTypeString_ == "1") removeLaunchImageNow();
  // Uses the raw setting, so 0 means no local animation here, not the 5 seconds that addStartView
  // takes for it.
  if (seconds == 0) {
    fadeLaunchImage();
    return;
  }
  showAdvPicture(std::move(gif), seconds);
}

// ---- the video ----

void LaunchPages::showVideoAdv(const fnd::Value& adv) {
  auto& defaults = context_.userDefaults();
  std::error_code error;
  // The address must match and the finished flag must be set as well as the file being there,
  // since a file alone could be another video or half of one. Nothing is fetched here;
  // refreshCache does that.
  bool ready = defaults.stringForKey("videoADVUrl") == textOf(adv, "ad_pic") &&
               defaults.boolForKey("AdvVideoDownloadFinish") &&
               std::filesystem::is_regular_file(advVideoFile(), error);
  if (!ready) {
    if (configOn("isGifADV"))
      showLocalAdvGif();
    else
      fadeLaunchImage();
    return;
  }
  ui::View* root = containerView();
  if (!root) return;
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  videoADVView_ = std::make_shared<ui::View>(root->bounds());
  videoADVView_->setAccessibilityIdentifier("advertisement");
  videoADVView_->setBackgroundColor(ui::Color::white());
  videoADVView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->goToVideoAD();
      },
      "goToVideoAD"));

  adVideoPlayer_ = ui::Player::make(context_.runLoop(), context_.globalQueue());
  adVideoPlayer_->statusChanged = [weak](ui::Player::Status status) {
    auto self = weak.lock();
    // A status can still arrive after stopAdvVideoPlay has dropped the view, and must not bring it
    // back.
    if (!self || !self->videoADVView_) return;
    ui::View* view = self->containerView();
    if (status == ui::Player::Status::ReadyToPlay) {
      // The view goes up only when the player is ready, so the launch image stays in sight until
      // then instead of an empty white view.
      if (view) view->addSubview(self->videoADVView_);
      if (self->advTypeString_ == "1") self->removeLaunchImageNow();
    } else if (status == ui::Player::Status::Failed) {
      self->removeLaunchImageNow();
      self->stopAdvVideoPlay();
    }
  };
  // The video loops until its time is up.
  adVideoPlayer_->playedToEnd = [weak] {
    auto self = weak.lock();
    if (!self || !self->adVideoPlayer_) return;
    self->adVideoPlayer_->seek(0);
    self->adVideoPlayer_->play();
  };
  // Encodes the path so that it forms a valid address: a space becomes %20, while "/" is kept so
  // the folders stay separate.
  adVideoPlayer_->setURL("file://" + fnd::percentEncode(advVideoFile().string(),
                                                        fnd::UrlCharacterSet::alphanumericsAnd("-_.~/")));
  adVideoPlayer_->play();

  long long seconds = static_cast<long long>(fnd::floatValue(fnd::member(adv, "ad_delay_time")) / 1000);
  if (advTypeString_ != "1") seconds = std::max(seconds, rawStartPageTime());
  // The two counts have different jobs: videoLeft_ goes down each second and feeds the title,
  // while count_ stays put and holds removeAD back until videoTick clears it.
  count_ = seconds;
  videoLeft_ = seconds;
  videoSkip_ = std::make_shared<ui::Button>();
  videoSkip_->setBackgroundColor(ui::Color::white().withAlpha(0.3));
  videoSkip_->setCornerRadius(5);
  videoSkip_->setClipsToBounds(true);
  videoSkip_->titleLabel().setFont(ui::Font::systemFont(13));
  videoSkip_->setTag(1);
  videoSkip_->setAccessibilityIdentifier("skip");
  videoSkip_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->stopAdvVideoPlay();
  });
  videoADVView_->addSubview(videoSkip_);
  // Called once directly, so the button has its title and frame before the timer's first tick.
  videoTick();
  videoTimer_ = fnd::Timer::scheduled(context_.runLoop(), 1, true, [weak](fnd::Timer&) {
    if (auto self = weak.lock()) self->videoTick();
  });
}

// Fires at once and then every second.
void LaunchPages::videoTick() {
  // With 3 seconds the title shows 3 at once, then 2 and 1, and the tick at three seconds ends it.
  // Both count_ and startPageTime_ are cleared first, because removeAD tests them.
  if (videoLeft_ <= 0) {
    if (videoTimer_) videoTimer_->invalidate();
    videoTimer_.reset();
    count_ = 0;
    startPageTime_ = 0;
    removeAD();
    return;
  }
  if (videoSkip_ && videoADVView_) {
    videoSkip_->setTitle("  " + configText("jumpCanRedeploy") + " " + std::to_string(videoLeft_) + "  ");
    auto title = videoSkip_->titleForState(ui::ControlState::Normal).value_or("");
    // The button grows to the left with its title and keeps 20 points free on the right: in a view
    // 400 wide, a title of 80 puts it at x 300. It is at least 40 wide.
    double width = std::max(40.0, ui::TextMeasure::widthOf(title, ui::Font::systemFont(13)));
    videoSkip_->setFrame({videoADVView_->width() - 20 - width, 40, width, 28});
  }
  --videoLeft_;
}

// The common end for a skip, a tap, a failure and the time running out. It may be called again
// while the fade runs, so its blocks check each member before using it.
void LaunchPages::stopAdvVideoPlay() {
  if (videoTimer_) videoTimer_->invalidate();
  videoTimer_.reset();
  if (adVideoPlayer_) adVideoPlayer_->pause();
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  ui::View::animate(
      0.5,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // The launch image may still lie under the video; it goes now, so that the fade uncovers
        // the container and not that image.
        self->removeLaunchImageNow();
        if (self->videoADVView_) self->videoADVView_->setAlpha(0);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->videoADVView_) self->videoADVView_->removeFromSuperview();
        // Dropped before launchPagesGone, which posts nothing while this view is set.
        self->videoADVView_.reset();
        if (self->adVideoPlayer_) {
          self->adVideoPlayer_->statusChanged = nullptr;
          self->adVideoPlayer_->playedToEnd = nullptr;
        }
        self->adVideoPlayer_.reset();
        self->launchPagesGone();
      });
}

// ---- the cache for the next launch ----

void LaunchPages::refreshCache(const fnd::Value& datas) {
  // Fetches the new advertisement's file only when the cached one will not do. A video is loaded
  // again if its address changed, its file is missing or its last download did not finish; the
  // same address with a finished file loads nothing.
  std::string pic = textOf(datas, "ad_pic");
  auto& defaults = context_.userDefaults();
  std::error_code error;
  if (fnd::boolValue(fnd::member(datas, "is_video"))) {
    auto stored = defaults.objectForKey("videoADVUrl");
    std::optional<std::string> known = stored ? fnd::textValue(&*stored) : std::nullopt;
    bool onDisk = std::filesystem::is_regular_file(advVideoFile(), error);
    if (known && *known != pic) {
      // The old file goes before the new download starts. With the error argument, a file that is
      // already missing throws nothing.
      std::filesystem::remove(advVideoFile(), error);
      loadVideoADV(pic);
    } else if (!known || !onDisk || !defaults.boolForKey("AdvVideoDownloadFinish")) {
      loadVideoADV(pic);
    }
    return;
  }
  // A picture's old file is left in place until loadAdvImage writes over it.
  if (!(std::filesystem::is_regular_file(advImageFile(), error) &&
        pic == defaults.stringForKey("localImgStr")))
    loadAdvImage(pic);
}

void LaunchPages::loadAdvImage(const std::string& url) {
  if (url.empty()) return;
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  ui::ImageLoader::shared().loadImage(url, {}, [weak, url](const ui::ImagePtr& image) {
    auto self = weak.lock();
    if (!self || !image) return;
    auto png = image->pngData();
    auto written = fnd::writeFileAtomic(
        self->advImageFile(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!written) {
      fnd::log("LaunchPages: the advertisement image was not saved: " + written.error);
      return;
    }
    // Stored only after the file is written. If the load or the write fails, the address does not
    // match next time and the picture is fetched again.
    self->context_.userDefaults().setObject("localImgStr", url);
    fnd::trace("advertisement cached image");
  });
}

void LaunchPages::loadVideoADV(const std::string& url) {
  auto& defaults = context_.userDefaults();
  // The flag is cleared before the download starts and set only by its success. If the app quits
  // halfway or the download fails, it stays false, showVideoAdv does not play the file and
  // refreshCache loads it again.
  defaults.setObject("AdvVideoDownloadFinish", false);
  defaults.setObject("videoADVUrl", url);
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  LCDownloadManager::downloadFileWithURLString(
      url, kVideoFile,
      [](long long, long long, double fraction) {
        char text[32];
        std::snprintf(text, sizeof text, "%f", fraction);
        fnd::log(std::string("下载进度 === ") + text);
      },
      [weak](auto, const auto&) {
        auto self = weak.lock();
        if (!self) return;
        self->context_.userDefaults().setObject("AdvVideoDownloadFinish", true);
        fnd::trace("advertisement cached video");
      },
      [](auto, const fnd::HttpError&) {});
}

// ---- taps ----

void LaunchPages::tapAction1() {
  // A tap on skip starts the leaving animations directly, without removeAD and its conditions, so
  // it works before the countdown or the page is done.
  if (advImageView_) advImageDisappear();
  if (imageView_) startHomepageDisappear();
  stopCountdown();
}

void LaunchPages::goToAdv() {
  // Without an address a tap does nothing at all; the advertisement stays until its time is up or
  // it is skipped.
  if (advUrl_.empty()) return;
  openAdLink();
  tapAction1();
}

void LaunchPages::goToVideoAD() {
  if (advUrl_.empty()) return;
  stopAdvVideoPlay();
  openAdLink();
}

void LaunchPages::openAdLink() {
  // "1" hands the address to the system, if something there can open it. Other values post it
  // under "urlString" and leave the opening to whoever observes the notification.
  if (configText("selectOpenAdlink") == "1") {
    auto& app = ui::Application::shared();
    if (app.canOpenURL(advUrl_)) app.openURL(advUrl_);
    return;
  }
  context_.notificationCenter().post("QRCodeResult12", fnd::Value{{"urlString", advUrl_}});
}

// ---- leaving ----

void LaunchPages::hiddenLunchImageWithResult(std::function<void(bool)> result) {
  // The result is kept for removeAD, which calls it once its conditions hold, perhaps well after
  // this returns. Another call replaces a result still waiting.
  hiddenLunchResult_ = std::move(result);
  isReachProgress_ = true;
  if (configOn("is_adve"))
    removeAD();
  else
    removeStartView();
}

void LaunchPages::removeStartView() {
  // Returns without arranging a retry, so each step that clears startPageTime_ or sets
  // isReachProgress_ has to call this again.
  if (!imageView_ || startPageTime_ != 0 || !isReachProgress_) return;
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  ui::View::animate(
      1,
      [weak] {
        if (auto self = weak.lock()) self->startHomepageDisappear();
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (!configOn("is_adve")) self->launchPagesGone();
        if (configInt("isFloatMenu") != 0 && self->addFloatButton) self->addFloatButton();
      });
}

void LaunchPages::removeAD() {
  // A setting of 0 means that the page's progress is not waited for.
  if (configFloat("HiddeLunchImgProsess") == 0) isReachProgress_ = true;
  // With count_ at 2 this returns even if the page is ready; the countdown calls it again when it
  // reaches 0.
  if (count_ > 0 || !isReachProgress_ || startPageTime_ != 0) return;
  bool gif = configOn("isGifADV");
  if (fnd::boolValue(fnd::member(advdata(), "is_video"))) {
    if (gif && advImageView_) advImageDisappear();
    stopAdvVideoPlay();
  } else {
    if (gif && advImageView_) advImageDisappear();
    if (advTypeString_ != "1" && imageView_) startHomepageDisappear();
    if (advImageView_) advImageDisappear();
  }
  if (advTypeString_ == "1" && imageView_) startHomepageDisappear();
  // The result is not cleared, and a picture can come here from both its countdown and its delayed
  // step, so it must bear being called more than once.
  if (hiddenLunchResult_) hiddenLunchResult_(true);
}

void LaunchPages::startHomepageDisappear() {
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  // imageView_ is read when the posted step runs, not now. If the image has gone by then,
  // startupHomepageWithView gets null and returns.
  context_.runLoop().post([weak] {
    if (auto self = weak.lock()) self->startupHomepageWithView(self->imageView_);
  });
}

void LaunchPages::advImageDisappear() { startupHomepageWithView(advImageView_); }

void LaunchPages::startupHomepageWithView(const ui::ViewPtr& view) {
  if (!view) return;
  ui::View* root = containerView();
  double w = root ? root->width() : view->width(), h = root ? root->height() : view->height();
  std::string type = configText("splashAnimator");
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  ui::View::animate(
      0.4,
      [view, type, w, h] {
        if (type == "1")
          view->setFrame({-w, 0, w, h});
        else if (type == "2")
          view->setFrame({w, 0, w, h});
        else if (type == "3")
          view->setFrame({0, -h, w, h});
        else if (type == "4")
          view->setFrame({0, h, w, h});
        else
          view->setAlpha(0);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->startupAnimationDone();
      });
}

void LaunchPages::startupAnimationDone() {
  // Takes off both pictures, whichever of them was animated. When two animations end one after the
  // other, the second finds nothing left to remove.
  removeLaunchImageNow();
  if (advImageView_) {
    advImageView_->removeFromSuperview();
    advImageView_.reset();
  }
  launchPagesGone();
}

void LaunchPages::removeLaunchImageNow() {
  if (!imageView_) return;
  imageView_->removeFromSuperview();
  // Reset before the callback, so alertPrivacyView runs once for the launch image and does nothing
  // twice if it leads back here.
  imageView_.reset();
  if (alertPrivacyView) alertPrivacyView();
}

void LaunchPages::fadeLaunchImage() {
  if (!imageView_) return;
  // The block holds the view itself, since another step may clear imageView_ while the fade runs.
  auto view = imageView_;
  std::weak_ptr<LaunchPages> weak = weak_from_this();
  ui::View::animate(
      1, [view] { view->setAlpha(0); },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->removeLaunchImageNow();
        self->launchPagesGone();
      });
}

// Each leaving step posted "999" on its own, so some launches told the page
// twice and others never; it goes once, when nothing of the launch is left.
void LaunchPages::launchPagesGone() {
  if (posted999_ || imageView_ || advImageView_ || videoADVView_) return;
  // A guide still on screen holds the notification back too, so this has to be called again once
  // the guide has left its superview.
  if (auto guide = guideView.lock(); guide && guide->superview()) return;
  // Set before posting, so an observer that leads back here cannot cause a second post.
  posted999_ = true;
  context_.notificationCenter().post("functionHVKWebview", "999");
}

}  // namespace qvb
