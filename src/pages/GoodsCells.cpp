/*
 * Places and fills the goods, picture-list and two-text cells from their models and the screen
 * metrics. Each setModel keeps its model and sets frames before it fills pictures and texts. Views
 * with rich lines pass their items to buildLineTexts and finish in its callback, which holds
 * labels weakly and carries its own copies of items and metrics, so it never reads the cell. A
 * change to a frame here usually has a counterpart in the item sizes the collection view is given.
 */
#include "pages/GoodsCells.h"

#include <algorithm>

#include "pages/HomePictures.h"
#include "pages/TextLines.h"

namespace qvb {

namespace {

// Copies at most n items: six items with n = 4 give four, two give two. The min keeps the end
// iterator inside the list; callers leave a line without an item empty.
std::vector<ListImgItemModel> firstItems(const std::vector<ListImgItemModel>& items, std::size_t n) {
  return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(n, items.size()))};
}

std::shared_ptr<ui::RichLabel> line(ui::View& content, bool wraps) {
  auto label = std::make_shared<ui::RichLabel>();
  label->setDisplaysAsynchronously(true);
  if (wraps) {
    label->setWordWrapping(true);
    // 0 sets no limit on the rows; the frame and the limit given to applyLine later bound the
    // text.
    label->setNumberOfLines(0);
  }
  content.addSubview(label);
  return label;
}

// A type that matches neither name keeps the alignment passed in, which callers read from the
// label itself.
ui::TextAlignment alignmentFor(const std::string& type, const std::string& leftType,
                               const std::string& rightType, ui::TextAlignment otherwise) {
  if (type == leftType) return ui::TextAlignment::Left;
  if (type == rightType) return ui::TextAlignment::Right;
  return otherwise;
}

using Labels = std::vector<std::weak_ptr<ui::RichLabel>>;

// Weak handles let a cell be emptied while its texts are still being built: the old labels can go,
// and the callback skips those it can't lock.
Labels weakly(const std::vector<std::shared_ptr<ui::RichLabel>>& labels) {
  return {labels.begin(), labels.end()};
}

}  // namespace

// ---- Goods row ----

GoodsViewCollectionViewCell::GoodsViewCollectionViewCell()
    : imgView_(std::make_shared<ui::ImageView>()),
      nameLabel_(std::make_shared<ui::Label>()),
      descriptionLabel_(std::make_shared<ui::Label>()) {
  // The description's look is the same for every model, so it is set once here and setModel
  // changes only its text and frame.
  descriptionLabel_->setTextColor(ui::Color::black());
  descriptionLabel_->setFont(ui::Font::systemFont(14));
  contentView()->addSubview(imgView_);
  contentView()->addSubview(nameLabel_);
  contentView()->addSubview(descriptionLabel_);
}

void GoodsViewCollectionViewCell::setModel(std::shared_ptr<const GoodsViewModel> model,
                                           const LayoutMetrics& m) {
  model_ = std::move(model);
  if (!model_) return;
  imgView_->setFrame({m.sW(6), m.sH(10), m.sW(80), m.sH(80)});
  // Before scaling, the name starts at 6 + 80 + 6 = 92 and is 162 narrower than the screen: at
  // width 375 it is 213 wide and ends at 305, leaving 70 free on the right. The description takes
  // the same width.
  nameLabel_->setFrame({imgView_->frame().maxX() + m.sW(6), m.sH(12), m.width - m.sW(162), m.sH(30)});
  descriptionLabel_->setFrame({imgView_->frame().maxX() + m.sW(6), nameLabel_->frame().maxY() + m.sH(6),
                               nameLabel_->frame().width(), m.sH(30)});
  setHomeImage(imgView_, model_->imgurl);
  nameLabel_->setText(model_->title);
  nameLabel_->setFont(ui::Font::systemFont(14));
  nameLabel_->setTextColor(ui::Color::black());
  descriptionLabel_->setText(model_->subtitle);
}

// ---- Four-line goods ----

void GoodsView2CollectionViewCell::setModel(std::shared_ptr<const GoodsListImgModel> model,
                                            const LayoutMetrics& metrics) {
  model_ = std::move(model);
  drawGoodsView(metrics, false);
}

void GoodsView3CollectionViewCell::setModel(std::shared_ptr<const GoodsListImgModel> model,
                                            const LayoutMetrics& metrics) {
  model_ = std::move(model);
  drawGoodsView(metrics, true);
}

// Shared by both four-line cells; the flag chooses the picture's place, the left edge of the lines
// and the type names that set their alignment.
void GoodsView2CollectionViewCell::drawGoodsView(const LayoutMetrics& m, bool pictureOnTop) {
  if (!model_) return;
  ui::View& content = *contentView();
  const double cellW = bounds().width();
  auto picture = std::make_shared<ui::ImageView>();
  content.addSubview(picture);
  // Beside the lines, both sides use sH, so the picture stays square when the two scales differ.
  // On top, it takes the cell's width less its margins.
  ui::Rect pictureFrame = pictureOnTop ? ui::Rect{m.sW(10), m.sH(10), cellW - m.sW(20), m.sH(160)}
                                       : ui::Rect{m.sW(10), m.sH(10), m.sH(140), m.sH(140)};
  picture->setFrame(pictureFrame);
  const double left = pictureOnTop ? m.sW(10) : pictureFrame.maxX() + m.sW(10);
  // For a cell 365 wide at scale 1, the side picture ends at 150, so the lines start at 160 and
  // are 195 wide; under a top picture they start at 10 and are 345 wide.
  const double width = cellW - m.sW(10) - left;
  std::vector<std::shared_ptr<ui::RichLabel>> lines;
  lines.push_back(line(content, true));
  lines[0]->setFrame({left, pictureOnTop ? pictureFrame.maxY() + m.sH(10) : m.sH(10), width, m.sH(40)});
  // Each line hangs from the one before it. Before scaling, the lines beside the picture take
  // 10–50, 60–80, 90–110 and 120–140; under it they take 180–220, 230–250, 260–280 and 290–310,
  // which ends exactly at the height homeItemSize gives that cell.
  for (int i = 1; i < 4; ++i) {
    lines.push_back(line(content, i == 3));
    lines.back()->setFrame({left, lines[i - 1]->frame().maxY() + m.sH(10), width, m.sH(20)});
  }
  setHomeImage(picture, model_->imgurl);

  const double w = lines[0]->frame().width();
  const auto items = firstItems(model_->itemModelArray, 4);
  const ui::TextAlignment align = pictureOnTop
                                      ? alignmentFor(model_->type, "goodslistimgup_subleft",
                                                     "goodslistimgup_subright", lines[0]->textAlignment())
                                      : alignmentFor(model_->type, "goodslistimgleft_subleft",
                                                     "goodslistimgleft_subright", lines[0]->textAlignment());
  buildLineTexts(items, m, [weak = weakly(lines), items, w, m, align](std::vector<ui::AttributedText> texts) {
    for (std::size_t i = 0; i < weak.size(); ++i) {
      auto label = weak[i].lock();
      if (!label) continue;
      // The last line keeps one row; set first, so the line is laid out once.
      if (i == 3) label->setNumberOfLines(1);
      // Texts and items share one index, so the build must not return more texts than items. The
      // first line may take two rows, the last one, and 0 sets no limit for the middle ones.
      if (i < texts.size())
        applyLine(*label, texts[i], {{w, m.sH(40)}, i == 0 ? 2 : i == 3 ? 1 : 0}, items[i], m);
      label->setTextAlignment(align);
    }
  });
}

// ---- Picture list ----

void ListLeftImgCollectionViewCell::setModel(std::shared_ptr<const ListImgModel> model,
                                             const LayoutMetrics& m) {
  model_ = std::move(model);
  if (!model_) return;
  ui::View& content = *contentView();
  const double cellW = bounds().width();
  auto picture = std::make_shared<ui::ImageView>();
  content.addSubview(picture);
  std::vector<std::shared_ptr<ui::RichLabel>> lines = {line(content, false), line(content, true),
                                                       line(content, false)};
  lines[0]->setTextAlignment(ui::TextAlignment::Left);
  const std::string& type = model_->type;
  // Any type other than these two puts the picture on the right.
  const bool pictureLeft = type == "piclistimgleft_subright" || type == "piclistimgleft_subleft";
  const ui::Rect pictureFrame{pictureLeft ? m.sW(10) : cellW - m.sW(10) - m.sW(100), m.sH(10), m.sW(100),
                              m.sH(100)};
  picture->setFrame(pictureFrame);
  // Both sides leave the same room: for a cell 365 wide at scale 1, the lines run from 120 to 355
  // or from 10 to 245, 235 wide either way.
  const double left = pictureLeft ? pictureFrame.maxX() + m.sW(10) : m.sW(10);
  const double right = pictureLeft ? cellW - m.sW(10) : pictureFrame.x() - m.sW(10);
  const double heights[] = {m.sH(30), m.sH(60), m.sH(20)};
  double top = m.sH(10);
  // The lines touch each other: 30 + 60 + 20 from 10 down ends at 120, inside the 130 high item.
  for (std::size_t i = 0; i < 3; ++i) {
    lines[i]->setFrame({left, top, right - left, heights[i]});
    top += heights[i];
  }

  const double w = lines[0]->frame().width();
  const auto items = firstItems(model_->itemModelArray, 3);
  const bool subleft = type == "piclistimgleft_subleft" || type == "piclistimgright_subleft";
  const bool subright = type == "piclistimgleft_subright" || type == "piclistimgright_subright";
  // The picture is asked for only once the lines, with their inline
  // pictures, are ready.
  std::weak_ptr<ui::ImageView> weakPicture = picture;
  // The heights are copied into a vector because the local array is gone by the time the callback
  // runs.
  buildLineTexts(
      items, m,
      [weak = weakly(lines), weakPicture, items, w, m, subleft, subright,
       heights = std::vector<double>(heights, heights + 3),
       url = model_->imgurl](std::vector<ui::AttributedText> texts) {
        for (std::size_t i = 0; i < weak.size(); ++i) {
          auto label = weak[i].lock();
          if (label && i < texts.size())
            applyLine(*label, texts[i], {{w, heights[i]}, i == 0 ? 1 : 0}, items[i], m);
        }
        if (auto picture = weakPicture.lock()) setHomeImage(picture, url);
        // Alignment comes after the texts are applied. A type that names no side leaves each
        // label's alignment alone.
        for (const auto& l : weak)
          if (auto label = l.lock())
            if (subleft || subright)
              label->setTextAlignment(subleft ? ui::TextAlignment::Left : ui::TextAlignment::Right);
      });
}

// ---- Two texts ----

TwoTextItemView::TwoTextItemView(ui::Rect frame, const LayoutMetrics& metrics)
    : ui::View(frame), m_(metrics) {
  // Both labels cover the same rectangle and differ only in alignment, so long texts can overlap.
  // The height of 50 is provisional; setItem's callback replaces it.
  const ui::Rect labelFrame{m_.sW(10), 0, m_.width - m_.sW(20), m_.sH(50)};
  left_ = std::make_shared<ui::RichLabel>(labelFrame);
  right_ = std::make_shared<ui::RichLabel>(labelFrame);
  for (const auto& label : {left_, right_}) {
    label->setDisplaysAsynchronously(true);
    addSubview(label);
  }
  left_->setTextAlignment(ui::TextAlignment::Left);
  right_->setTextAlignment(ui::TextAlignment::Right);
}

void TwoTextItemView::setItem(const TwoTextItemModel& item) {
  item_ = item;
  const LayoutMetrics m = m_;
  buildLineTexts({item.left, item.right}, m,
                 [left = std::weak_ptr(left_), right = std::weak_ptr(right_), item,
                  m](std::vector<ui::AttributedText> texts) {
                   auto l = left.lock();
                   auto r = right.lock();
                   // The row is filled as a pair or not at all.
                   if (!l || !r || texts.size() != 2) return;
                   // The left text size sets the height of both labels: size 14 gives 14 + 15 = 29
                   // before scaling. TwoTextCollectionViewCell uses the same formula for its rows,
                   // so the two must change together.
                   const double h = m.sH(item.left.textsize) + m.sH(15);
                   const ui::Size size{m.width - m.sW(20), h};
                   for (const auto& label : {l, r}) {
                     ui::Rect frame = label->frame();
                     frame.size.height = h;
                     label->setFrame(frame);
                   }
                   applyLine(*l, texts[0], {size, 1}, item.left, m);
                   applyLine(*r, texts[1], {size, 0}, item.right, m);
                   l->setTextAlignment(ui::TextAlignment::Left);
                   r->setTextAlignment(ui::TextAlignment::Right);
                 });
}

void TwoTextCollectionViewCell::setModel(std::shared_ptr<const TwoTextModel> model, const LayoutMetrics& m) {
  model_ = std::move(model);
  if (!model_) return;
  double y = 0;
  // Rows stack without gaps: left sizes 14 and 16 give rows at 0 and 29 with heights 29 and 31
  // before scaling. The cell's own height comes from the model's lineH in homeItemSize, not from
  // this sum.
  for (const auto& row : model_->itemModelArray) {
    const double h = m.sH(row.left.textsize) + m.sH(15);
    auto view = std::make_shared<TwoTextItemView>(ui::Rect{0, y, m.width, h}, m);
    view->setItem(row);
    contentView()->addSubview(view);
    y += h;
  }
}

}  // namespace qvb
