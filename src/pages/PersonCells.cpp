/*
 * Builds and fills the member page's cells: a header with login state, buttons and tags, a
 * sideways scrolling strip of buttons inside it, and two kinds of row. Constructors create the
 * lasting subviews; setModel then fills them and has to clear what an earlier model left, because
 * a cell can be given several models. Most sizes are design points scaled through the PageMetrics
 * copy each cell holds. Login state is read from UserManager, and login and quit taps go to the
 * header's delegate.
 */
#include "pages/PersonCells.h"

#include <algorithm>

#include "core/AppContext.h"
#include "core/ColorCategories.h"
#include "core/Config.h"
#include "foundation/AddressRules.h"
#include "foundation/Log.h"
#include "pages/ColorFromHexText.h"
#include "pages/NativePageHost.h"
#include "services/social/UserManager.h"
#include "ui/Image.h"
#include "ui/ImageLoader.h"
#include "ui/Screen.h"
#include "ui/TextMeasure.h"

namespace qvb {

// A snapshot: cells keep their own copy, so a later change of screen width or scale does not reach
// cells already built.
PageMetrics PageMetrics::current() {
  const NativePageHost& host = AppContext::current().shared<NativePageHost>();
  return {ui::Screen::main().bounds().width(), host.scaleW, host.scaleH};
}

// ---- Strip ----

PersonTopBtnsCollectionViewCell::PersonTopBtnsCollectionViewCell(PageMetrics metrics)
    : m_(metrics),
      imgView_(std::make_shared<ui::ImageView>()),
      titleLabel1_(std::make_shared<ui::Label>()),
      titleLabel2_(std::make_shared<ui::Label>()),
      badgeLabel_(std::make_shared<ui::Label>()) {
  titleLabel1_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel2_->setTextAlignment(ui::TextAlignment::Center);
  badgeLabel_->setFont(ui::Font::systemFont(m_.sW(8)));
  badgeLabel_->setHidden(true);
  for (const auto& v : std::initializer_list<ui::ViewPtr>{imgView_, titleLabel1_, titleLabel2_, badgeLabel_})
    contentView()->addSubview(v);
}

// The frame must be set before this call, since its width centres the picture. At scale 1, a cell
// 90 wide with a 40 by 40 picture and text size 12 puts the picture at x 25, the first text at y
// 40 and the second at y 52.
void PersonTopBtnsCollectionViewCell::setModel(const PersonBtnsModel& model) {
  model_ = model;
  const double w = frame().width();
  const double imgW = m_.sW(model.width), imgH = m_.sH(model.height);
  imgView_->setFrame({(w - imgW) / 2, 0, imgW, imgH});
  ui::ImageLoader::shared().setImage(imgView_, model.img);
  titleLabel1_->setFrame({0, imgView_->frame().maxY(), w, m_.sH(model.size)});
  titleLabel1_->setText(model.txt);
  titleLabel1_->setTextColor(colorFromHexText(model.color));
  titleLabel1_->setFont(ui::Font::systemFont(m_.sW(model.size)));
  titleLabel2_->setFrame({0, titleLabel1_->frame().maxY(), w, m_.sH(model.size1)});
  titleLabel2_->setText(model.txt1);
  titleLabel2_->setTextColor(colorFromHexText(model.color1));
  titleLabel2_->setFont(ui::Font::systemFont(m_.sW(model.size1)));
  badgeLabel_->setFrame({w - m_.sW(16), 0, m_.sW(16), m_.sW(16)});
  // An empty text and "0" both mean no badge; any other text is shown as it comes, numeric or not.
  const bool badge = !model.badge.empty() && model.badge != "0";
  badgeLabel_->setHidden(!badge);
  badgeLabel_->setText(badge ? model.badge : std::string());
  if (badge) {
    badgeLabel_->setTextColor(ui::Color::white());
    badgeLabel_->setTextAlignment(ui::TextAlignment::Center);
    badgeLabel_->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
    badgeLabel_->setCornerRadius(m_.sH(8));
  }
}

PersonTopCollectionView::PersonTopCollectionView(ui::Rect frame, PageMetrics metrics)
    : ui::ScrollView(frame), m_(metrics) {
  setShowsHorizontalScrollIndicator(false);
  setBackgroundColor(ui::Color::clear());
}

void PersonTopCollectionView::setDataArray(std::vector<PersonBtnsModel> items) {
  dataArray_ = std::move(items);
  // The scroll view holds its subviews too, so clearing the list alone would leave the old cells
  // on screen under the new ones.
  for (const auto& cell : cells_) cell->removeFromSuperview();
  cells_.clear();
  // Four cells fill the visible width. In a strip 360 wide each takes 90, so six items make the
  // content 540 wide and leave 180 to scroll.
  const double w = bounds().width() / 4, h = bounds().height();
  for (std::size_t i = 0; i < dataArray_.size(); ++i) {
    auto cell = std::make_shared<PersonTopBtnsCollectionViewCell>(m_);
    // Set before the model, because setModel centres the picture and sizes the texts by the cell's
    // width.
    cell->setFrame({w * static_cast<double>(i), 0, w, h});
    cell->setModel(dataArray_[i]);
    addSubview(cell);
    cells_.push_back(cell);
  }
  setContentSize({w * static_cast<double>(dataArray_.size()), h});
}

// ---- Header ----

PersonTopCollectionViewCell::PersonTopCollectionViewCell(PageMetrics metrics)
    : m_(metrics),
      imgView_(std::make_shared<ui::ImageView>()),
      headImgView_(std::make_shared<ui::ImageView>()),
      nameLabel_(std::make_shared<ui::Label>()),
      loginBtn_(std::make_shared<ui::Button>()) {
  const double W = m_.width;
  setBackgroundColor(ui::Color::white());
  imgView_->setFrame({0, 0, W, m_.sH(180)});
  contentView()->addSubview(imgView_);
  headImgView_->setFrame({m_.sW(5), m_.sH(40), m_.sW(60), m_.sH(60)});
  headImgView_->setBackgroundColor(ui::Color::rgb255(255, 0, 0));
  contentView()->addSubview(headImgView_);
  const ui::Rect head = headImgView_->frame();
  nameLabel_->setFrame({head.maxX() + m_.sW(5), head.y() + m_.sH(6), W - head.maxX(), m_.sH(30)});
  nameLabel_->setFont(ui::Font::systemFont(16));
  nameLabel_->setTextColor(ui::Color::black());
  contentView()->addSubview(nameLabel_);
  loginBtn_->setTitle("登录");
  loginBtn_->setTitleColor(ui::Color::black());
  loginBtn_->setFrame({(W - m_.sW(100)) / 2, (m_.sH(180) - m_.sH(40)) / 2, m_.sW(100), m_.sH(40)});
  std::weak_ptr<ui::View> weak = weak_from_this();
  // One handler serves both buttons, with `login` choosing the delegate's method. The delegate is
  // held weakly, so a tap after it has gone is dropped.
  auto forward = [this](bool login, ui::Control& sender) {
    auto delegate = delegate_.lock();
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (!delegate || !button) return;
    if (login)
      delegate->loginAction(*button);
    else
      delegate->quitAction(*button);
  };
  loginBtn_->addTarget(
      ui::ControlEvent::TouchUpInside, [forward](ui::Control& s) { forward(true, s); }, "loginAction:");
  contentView()->addSubview(loginBtn_);
  // Type "0" centres the head picture with the name under it and adds the quit button. With a
  // width of 360 at scale 1 the picture sits at x 140, from y 60 to 140, and the name starts at
  // 146. Other types keep the left-hand layout and leave quitBtn_ null.
  if (configText("nativeMemberViewType") == "0") {
    headImgView_->setFrame({(W - m_.sW(80)) / 2, m_.sH(60), m_.sW(80), m_.sH(80)});
    nameLabel_->setFrame({0, headImgView_->frame().maxY() + m_.sH(6), W, m_.sH(30)});
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    quitBtn_ = std::make_shared<ui::Button>();
    quitBtn_->setAccessibilityIdentifier("logout");
    if (auto path = AppContext::current().bundle().pathForResource("logout.png", ""))
      quitBtn_->setImage(ui::Image::fromFile(*path));
    quitBtn_->setFrame({W - m_.sW(60), m_.sH(10), m_.sW(40), m_.sH(40)});
    // The image sits 8 in from the top and bottom (the button shows only it).
    quitBtn_->setContentEdgeInsets({m_.sW(8), 0, m_.sW(8), 0});
    quitBtn_->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    quitBtn_->addTarget(
        ui::ControlEvent::TouchUpInside, [forward](ui::Control& s) { forward(false, s); }, "quitAction:");
    contentView()->addSubview(quitBtn_);
  } else {
    nameLabel_->setTextAlignment(ui::TextAlignment::Left);
  }
  // Comes after the branch because the branch may change the height: at scale 1 the radius is 30
  // for the left-hand layout and 40 for the centred one.
  headImgView_->setCornerRadius(headImgView_->frame().height() / 2);
  headImgView_->setClipsToBounds(true);
  applyLogin();
}

// Shows either the login button or the head picture, name and quit button, never both sets. The
// state is read at the moment of the call, so a login or logout appears only when this runs again.
void PersonTopCollectionViewCell::applyLogin() {
  const bool in = UserManager::shareInstance().isLogin();
  headImgView_->setHidden(!in);
  nameLabel_->setHidden(!in);
  if (quitBtn_) quitBtn_->setHidden(!in);
  loginBtn_->setHidden(in);
}

void PersonTopCollectionViewCell::setModel(const PersonTopModel& model) {
  model_ = model;
  // A background picture wins over a background colour; the colour counts only when the model
  // names no picture.
  if (!model.bg_img.empty()) {
    imgView_->setBackgroundColor(ui::Color::clear());
    ui::ImageLoader::shared().setImage(imgView_, model.bg_img);
  } else {
    ui::ImageLoader::shared().setImage(imgView_, "");
    // A picture left by the previous model would cover the colour set next.
    imgView_->setImage(nullptr);
    // A colour text that cannot be read gives a clear background.
    imgView_->setBackgroundColor(colorWithHexString(model.bg_color, 1).value_or(ui::Color::clear()));
  }
  applyLogin();
  // When logged out the old picture and name stay in their views, but applyLogin has just hidden
  // them.
  if (UserManager::shareInstance().isLogin()) {
    ui::ImageLoader::shared().setImage(headImgView_, UserManager::shareInstance().headImageUrl());
    nameLabel_->setText(UserManager::shareInstance().name());
  }

  // The previous model's rows go.
  for (const auto& b : topButtons_) b->removeFromSuperview();
  // Buttons and strip are made anew for each model, so the old ones must leave the content view
  // before the lists are emptied and the references lost.
  for (const auto& b : usignButtons_) b->removeFromSuperview();
  if (strip_) strip_->removeFromSuperview();
  topButtons_.clear();
  usignButtons_.clear();

  const double W = m_.width;
  // Needs the cell to be owned by a shared_ptr already; otherwise this is empty and taps on the
  // buttons below do nothing.
  std::weak_ptr<ui::View> weak = weak_from_this();
  const auto& tops = model.topbtnsModelArray;
  std::vector<double> widths;
  widths.reserve(tops.size());
  // A width from the model is used unscaled; zero or less falls back to a scaled 30.
  for (const auto& t : tops) widths.push_back(t.width > 0 ? t.width : m_.sW(30));
  const double gap = m_.sW(5);
  // Lays the buttons out against the right edge, in model order: each x leaves room for its own
  // width, the widths after it and one gap apiece. With a width of 360, gap 5 and buttons of 30
  // and 40, the first starts at 360 - 10 - 70 = 280 and the second at 360 - 5 - 40 = 315.
  for (std::size_t i = 0; i < tops.size(); ++i) {
    double rest = 0;
    for (std::size_t j = i; j < tops.size(); ++j) rest += widths[j];
    const double x = W - static_cast<double>(tops.size() - i) * gap - rest;
    const double h = tops[i].height > 0 ? tops[i].height : m_.sH(30);
    auto button = std::make_shared<ui::Button>(ui::Rect{x, m_.sH(5), widths[i], h});
    ui::ImageLoader::shared().setImage(button, tops[i].img, ui::ControlState::Normal);
    // The tag is the index topBtnFuntion uses in model_, which holds because buttons and model are
    // replaced together.
    button->setTag(static_cast<int>(i));
    button->setAccessibilityIdentifier("member-top-" + std::to_string(i));
    // The cell owns the button and the button owns this handler, so a strong pointer to the cell
    // here would keep all three alive for good.
    button->addTarget(
        ui::ControlEvent::TouchUpInside,
        [weak](ui::Control& s) {
          if (auto cell = std::static_pointer_cast<PersonTopCollectionViewCell>(weak.lock()))
            cell->topBtnFuntion(static_cast<ui::Button&>(s));
        },
        "topBtnFuntion:");
    contentView()->addSubview(button);
    topButtons_.push_back(button);
  }

  const ui::Rect head = headImgView_->frame();
  // The tags run rightwards from the head picture's edge, just under the name. `x` gathers only
  // the widths, while the gaps come from the index. At scale 1, with x starting at 65 and texts 30
  // and 40 wide, the tags are 45 and 55 wide and start at 65 and 65 + 45 + 5 = 115.
  double x = head.maxX();
  const double y = nameLabel_->frame().maxY();
  for (std::size_t i = 0; i < model.topUsignModelArray.size(); ++i) {
    const PersonTopUsignModel& tag = model.topUsignModelArray[i];
    const ui::Font font = ui::Font::systemFont(m_.sW(tag.size));
    const double w = ui::TextMeasure::widthOf(tag.txt, font) + m_.sW(15);
    // The text size itself is not scaled here, only the padding: size 12 at scale 1 gives a height
    // of 22. Without a size the height is a scaled 25.
    const double h = tag.size > 0 ? tag.size + m_.sH(10) : m_.sH(25);
    auto button = std::make_shared<ui::Button>(ui::Rect{x + static_cast<double>(i) * m_.sW(5), y, w, h});
    x += w;
    button->setTitle(tag.txt);
    button->setTitleColor(colorFromHexText(tag.color));
    button->titleLabel().setFont(font);
    button->setCornerRadius(h / 2);
    button->layer().borderWidth = 0.5;
    button->layer().borderColor = ui::Color::clear();
    button->setTag(static_cast<int>(i));
    button->addTarget(
        ui::ControlEvent::TouchUpInside,
        [weak](ui::Control& s) {
          if (auto cell = std::static_pointer_cast<PersonTopCollectionViewCell>(weak.lock()))
            cell->usignBtnFuntion(static_cast<ui::Button&>(s));
        },
        "usignBtnFuntion:");
    contentView()->addSubview(button);
    usignButtons_.push_back(button);
  }

  // Placed under the head picture, so its top follows the layout chosen in the constructor: y 105
  // or 145 at scale 1. Being new, it starts at its first button instead of keeping the earlier
  // scroll position.
  strip_ = std::make_shared<PersonTopCollectionView>(ui::Rect{0, head.maxY() + m_.sH(5), W, m_.sH(100)}, m_);
  strip_->setDataArray(model.btnsModelArray);
  contentView()->addSubview(strip_);
}

void PersonTopCollectionViewCell::topBtnFuntion(const ui::Button& sender) {
  const auto i = static_cast<std::size_t>(sender.tag());
  // A negative tag has already wrapped to a huge index above, so the sign is tested on the tag
  // itself; nothing is read from the model until both tests pass.
  if (sender.tag() < 0 || i >= model_.topbtnsModelArray.size()) return;
  fnd::log("PersonTopCollectionViewCell: top button " + fnd::addressForLog(model_.topbtnsModelArray[i].url));
}

void PersonTopCollectionViewCell::usignBtnFuntion(const ui::Button& sender) {
  const auto i = static_cast<std::size_t>(sender.tag());
  if (sender.tag() < 0 || i >= model_.topUsignModelArray.size()) return;
  fnd::log("PersonTopCollectionViewCell: tag " + model_.topUsignModelArray[i].txt);
}

// ---- Rows ----

PersonTypeOneCollectionViewCell::PersonTypeOneCollectionViewCell(PageMetrics metrics)
    : m_(metrics), imgView_(std::make_shared<ui::ImageView>()), myLabel_(std::make_shared<ui::Label>()) {
  // A quarter of the width is the starting size, until setModel applies the model's own number per
  // row.
  const double side = m_.width / 4;
  imgView_->setFrame({0, 0, side, side});
  myLabel_->setFrame({0, side, side, m_.sH(30)});
  myLabel_->setFont(ui::Font::systemFont(m_.sW(14)));
  myLabel_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(imgView_);
  contentView()->addSubview(myLabel_);
}

void PersonTypeOneCollectionViewCell::setModel(const PersonViewModel& model) {
  model_ = model;
  ui::ImageLoader::shared().setImage(imgView_, model.imgurl);
  myLabel_->setText(model.title);
  // The model says how many cells share a row, and zero or less counts as 4. With a width of 360,
  // three across gives a square picture of 120, four gives 90. The title sits directly below it.
  const double side = m_.width / (model.num > 0 ? model.num : 4);
  imgView_->setFrame({0, 0, side, side});
  myLabel_->setFrame({0, side, side, m_.sH(30)});
}

PersonTypeTwoCollectionViewCell::PersonTypeTwoCollectionViewCell(PageMetrics metrics)
    : m_(metrics),
      tiLabel_(std::make_shared<ui::Label>()),
      leftImgView_(std::make_shared<ui::ImageView>()),
      rightImgView_(std::make_shared<ui::ImageView>()) {
  tiLabel_->setFont(ui::Font::systemFont(m_.sW(14)));
  tiLabel_->setFrame({m_.sW(10), m_.sH(5), m_.sW(100), m_.sH(40)});
  leftImgView_->setFrame({m_.sW(10), m_.sH(5), m_.sW(40), m_.sH(40)});
  rightImgView_->setFrame({m_.width - m_.sW(50), m_.sH(5), m_.sW(40), m_.sH(40)});
  contentView()->addSubview(tiLabel_);
  contentView()->addSubview(leftImgView_);
  contentView()->addSubview(rightImgView_);
}

// The pair of cell and slot identifies a load, so the left picture (0) and the right one (1) are
// loaded and cancelled independently.
void PersonTypeTwoCollectionViewCell::loadThumb(const std::shared_ptr<ui::ImageView>& view, int slot,
                                                const std::string& url) {
  // Cleared at once so that a reused row does not show the previous model's picture while the new
  // one loads.
  view->setImage(nullptr);
  if (url.empty()) {
    // Without this, a load started for the previous model could still finish and fill a view that
    // should be empty.
    ui::ImageLoader::shared().cancel({this, slot});
    return;
  }
  // The longer side at most sH(40) points at the screen's scale.
  const double maxPoints = static_cast<int>(m_.sH(40));
  const double scale = ui::Screen::main().scale();
  // The loader's callback may come after the row has gone, so it must not keep the view alive or
  // count on it.
  std::weak_ptr<ui::ImageView> weak = view;
  ui::ImageLoader::shared().loadImage({this, slot}, url, {}, [weak, maxPoints, scale](ui::ImagePtr image) {
    auto target = weak.lock();
    if (!target || !image || maxPoints <= 0) return;
    const ui::Size size = image->size();
    const double longer = std::max(size.width, size.height);
    // Pictures are only ever reduced, with their proportions kept: for a limit of 40, one of 80 by
    // 20 becomes 40 by 10, while one of 30 by 30 is left alone.
    if (longer > maxPoints && longer > 0)
      image = image->resized({size.width * maxPoints / longer, size.height * maxPoints / longer}, scale);
    target->setImage(image);
  });
}

void PersonTypeTwoCollectionViewCell::setModel(const PersonViewModel& model) {
  model_ = model;
  tiLabel_->setText(model.title);
  // Puts the title back at the left margin first, as an earlier model with a left picture may have
  // moved it.
  tiLabel_->setFrame({m_.sW(10), m_.sH(5), m_.sW(100), m_.sH(40)});
  leftImgView_->setHidden(model.imgleft.empty());
  loadThumb(leftImgView_, 0, model.imgleft);
  if (!model.imgleft.empty()) {
    // The width is scaled but the height is taken as given, so the picture is centred afterwards
    // on the row's middle line. At scale 1 a height of 20 ends up between y 15 and 35. The title
    // is then placed from the picture's right edge, which is why it comes last.
    leftImgView_->setFrame({m_.sW(10), m_.sH(5), m_.sW(model.imgleftwidth), model.imgleftheight});
    leftImgView_->setCenter({leftImgView_->center().x, m_.sH(25)});
    tiLabel_->setFrame({leftImgView_->frame().maxX(), m_.sH(5), m_.sW(100), m_.sH(40)});
  }
  rightImgView_->setHidden(model.imgright.empty());
  loadThumb(rightImgView_, 1, model.imgright);
  if (!model.imgright.empty()) {
    const double w = m_.sW(model.imgrightwidth);
    // The right margin stays fixed and the picture grows leftwards: at scale 1 and a width of 360,
    // a picture 20 wide starts at x 330.
    rightImgView_->setFrame({m_.width - m_.sW(10) - w, m_.sH(5), w, model.imgrightheight});
    rightImgView_->setCenter({rightImgView_->center().x, m_.sH(25)});
  }
}

}  // namespace qvb
