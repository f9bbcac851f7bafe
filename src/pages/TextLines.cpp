#include "pages/TextLines.h"

#include <algorithm>

#include "core/AppContext.h"
#include "foundation/RunLoop.h"
#include "pages/ColorFromHexText.h"
#include "pages/HomePictures.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb {

LineTextContext lineTextContext(const LayoutMetrics& metrics) {
  LineTextContext context;
  context.screenWidth = metrics.width;
  if (auto* ui = ui::UIContext::currentOrNull()) context.screenScale = ui->screen().scale();
  return context;
}

namespace {

ui::TextAttachment thumbnail(const ui::ImagePtr& image, const ui::Font& align) {
  ui::TextAttachment attachment;
  attachment.alignFont = align;
  attachment.image = image;
  if (image) attachment.size = image->size();
  return attachment;
}

long long thumbnailPoints(float width, float height) {
  return static_cast<long long>(std::max(width, height));
}

// The pictures of one set of lines in flight: each arrival fills its slot,
// and the last one builds the texts.
struct LineBuild {
  std::vector<ListImgItemModel> items;
  LineTextContext context;
  std::vector<LinePictures> pictures;
  std::size_t pending = 0;
  std::function<void(std::vector<ui::AttributedText>)> done;

  void arrived() {
    if (--pending > 0) return;
    std::vector<ui::AttributedText> texts;
    texts.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      texts.push_back(textWithModel(items[i], pictures[i], context));
    done(std::move(texts));
  }
};

}  // namespace

ui::AttributedText textWithModel(const ListImgItemModel& item, const LinePictures& pictures,
                                 const LineTextContext& context) {
  const ui::Font align = ui::Font::systemFont(item.textsize * (context.screenWidth / 375));
  ui::AttributedText text;
  text.appendAttachment(thumbnail(pictures.left, align));
  text.appendText(item.text);
  text.appendAttachment(thumbnail(pictures.right, align));
  return text;
}

void buildLineTexts(std::vector<ListImgItemModel> items, const LayoutMetrics& metrics,
                    std::function<void(std::vector<ui::AttributedText>)> done) {
  AppContext& app = AppContext::current();
  const InlinePictureSource source{app.httpClient(), app.globalQueue(), app.runLoop()};
  auto build = std::make_shared<LineBuild>();
  build->context = lineTextContext(metrics);
  build->pictures.resize(items.size());
  build->items = std::move(items);
  build->done = std::move(done);
  // One extra count for this function itself, so that texts are never built
  // before every fetch has started.
  build->pending = 1;
  auto fetch = [&](const std::string& url, long long points, ui::ImagePtr& slot) {
    if (url.empty()) return;
    ++build->pending;
    inlinePicture(source, url, points, build->context.screenScale, [build, &slot](ui::ImagePtr image) {
      slot = std::move(image);
      build->arrived();
    });
  };
  for (std::size_t i = 0; i < build->items.size(); ++i) {
    const ListImgItemModel& item = build->items[i];
    fetch(item.imgleft, thumbnailPoints(item.imgleftwidth, item.imgleftheight), build->pictures[i].left);
    fetch(item.imgright, thumbnailPoints(item.imgrightwidth, item.imgrightheight), build->pictures[i].right);
  }
  // The last step runs on the main queue as well, after this returns.
  app.runLoop().post([build] { build->arrived(); });
}

void applyLine(ui::RichLabel& label, const ui::AttributedText& text, const ui::TextContainer& container,
               const ListImgItemModel& item, const LayoutMetrics& metrics) {
  // Laid out once, in the line's own font: a font set on a label that holds
  // text lays it out again. Pango measures are the costly part of a line.
  const ui::Font before = label.font();
  const ui::Font font = ui::Font::systemFont(metrics.sW(item.textsize));
  label.setTextLayout({});
  label.setFont(font);
  label.setTextLayout(ui::TextLayout::layout(text, container, text.empty() ? before : font));
  label.setTextColor(colorFromHexText(item.textcolor));
}

}  // namespace qvb
