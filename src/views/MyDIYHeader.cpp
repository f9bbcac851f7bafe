#include "views/MyDIYHeader.h"

#include <utility>
#include <vector>

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/PictureQueue.h"
#include "foundation/Log.h"
#include "ui/TraceText.h"

namespace qvb {

namespace {

// "refresh.gif" of the bundle, decoded once for every header of the app and
// off the main thread: each web view makes a header, the first before its
// page loads. Headers made before it is ready get it when it comes. Main
// thread, but for the decoding.
class RefreshPicture {
 public:
  explicit RefreshPicture(AppContext& ctx) : ctx_(ctx) {}
  static RefreshPicture& of(AppContext& ctx) { return ctx.shared<RefreshPicture>(); }

  void placeIn(const std::shared_ptr<MyDIYHeader>& header) {
    if (state_->done) {
      if (state_->image) header->showPicture(state_->image);
      return;
    }
    state_->waiting.push_back(header);
    if (state_->asked) return;
    state_->asked = true;
    auto path = ctx_.bundle().pathForResource("refresh", "gif");
    if (!path) {
      state_->done = true;
      state_->waiting.clear();
      return;
    }
    PictureQueue::of(ctx_).async([state = state_, path = *path, &loop = ctx_.runLoop()] {
      ui::ImagePtr image = ui::Image::fromFile(path);
      // Without a picture too: the headers waiting, and those to come, go
      // without one.
      loop.post([state, image] {
        state->done = true;
        state->image = image;
        for (auto& weak : std::exchange(state->waiting, {}))
          if (auto waiting = weak.lock(); waiting && image) waiting->showPicture(image);
      });
    });
  }

 private:
  struct State {
    bool asked = false;
    bool done = false;
    ui::ImagePtr image;
    std::vector<std::weak_ptr<MyDIYHeader>> waiting;
  };
  AppContext& ctx_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

void MyDIYHeader::showPicture(const ui::ImagePtr& image) {
  headerImage_->setImage(image);
  imageSize_ = image->size();
  setNeedsLayout();
}

std::shared_ptr<MyDIYHeader> MyDIYHeader::headerWithRefreshingTarget(std::function<void()> refreshingAction) {
  return make<MyDIYHeader>(Passkey{}, std::move(refreshingAction));
}

MyDIYHeader::MyDIYHeader(Passkey, std::function<void()> refreshingAction)
    : ui::RefreshHeader(std::move(refreshingAction), kHeight),
      headerImage_(std::make_shared<ui::ImageView>()),
      label_(std::make_shared<ui::Label>()) {}

void MyDIYHeader::prepare() {
  headerImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  headerImage_->setClipsToBounds(true);
  if (auto* ctx = AppContext::currentOrNull()) {
    RefreshPicture::of(*ctx).placeIn(std::static_pointer_cast<MyDIYHeader>(shared_from_this()));
    showsText_ = configText("refreshType") == "0";
  }
  addSubview(headerImage_);
  label_->setTextColor(ui::Color::black());
  label_->setFont(ui::Font::boldSystemFont(16));
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setText("下拉可以刷新");
  addSubview(label_);
}

void MyDIYHeader::placeSubviews() {
  const double w = bounds().width(), h = bounds().height();
  const double ratio = imageSize_.height > 0 ? imageSize_.width / imageSize_.height : 0;
  const ui::Size image{ratio * 30, 30};
  if (showsText_) {
    label_->setHidden(false);
    const double labelW = 0.4 * w;
    label_->setFrame({(w - labelW) / 2, 0, labelW, h});
    const double centreX = label_->frame().minX() - 30;
    headerImage_->setFrame({centreX - image.width / 2, h / 2 - image.height / 2, image.width, image.height});
  } else {
    label_->setHidden(true);
    headerImage_->setFrame({(w - image.width) / 2, (h - image.height) / 2, image.width, image.height});
  }
}

void MyDIYHeader::stateDidChange(State) {
  switch (state()) {
    case State::Idle:
      label_->setText("下拉可以刷新");
      break;
    case State::Pulling:
      label_->setText("松开立即刷新");
      break;
    case State::Refreshing:
      label_->setText("正在加载数据...");
      break;
  }
  // What a person reads there; the picture alone says nothing.
  if (showsText_) fnd::trace("refresh header " + ui::traceQuote(label_->text()));
}

}  // namespace qvb
