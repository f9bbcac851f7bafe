/*
 * Builds the rich text of list lines, a picture on either side of the words, and puts it on
 * labels. buildLineTexts captures the screen values and HTTP client on the calling thread, runs
 * textWithModel for each item on a worker, and posts the results back to the run loop. applyLine
 * then lays a finished text out in its label.
 */
#include "home/TextLines.h"

#include <algorithm>

#include "foundation/GlobalQueue.h"
#include "foundation/RunLoop.h"
#include "home/HomePictures.h"
#include "pages/ColorFromHexText.h"
#include "shell/AppContext.h"
#include "ui/Screen.h"
#include "ui/UIContext.h"

namespace qvb {

LineTextContext lineTextContext(const LayoutMetrics& metrics) {
  LineTextContext context;
  context.http = &AppContext::current().httpClient();
  context.screenWidth = metrics.width;
  // Without a UI context the scale keeps its default of 1.
  if (auto* ui = ui::UIContext::currentOrNull()) context.screenScale = ui->screen().scale();
  return context;
}

namespace {

ui::TextAttachment thumbnail(const std::string& url, float width, float height, const ui::Font& align,
                             const LineTextContext& context) {
  ui::TextAttachment attachment;
  attachment.alignFont = align;
  // The larger side bounds the picture, with its fraction dropped: 24.5 by 30.9 gives 30.
  const auto maxPoints = static_cast<long long>(std::max(width, height));
  if (context.http && !url.empty())
    attachment.image = inlinePicture(*context.http, url, maxPoints, context.screenScale);
  if (attachment.image) attachment.size = attachment.image->size();
  return attachment;
}

}  // namespace

ui::AttributedText textWithModel(const ListImgItemModel& item, const LineTextContext& context) {
  // The size grows with screen width: 14 stays 14 at width 375 and becomes 28 at 750.
  const ui::Font align = ui::Font::systemFont(item.textsize * (context.screenWidth / 375));
  ui::AttributedText text;
  text.appendAttachment(thumbnail(item.imgleft, item.imgleftwidth, item.imgleftheight, align, context));
  text.appendText(item.text);
  text.appendAttachment(thumbnail(item.imgright, item.imgrightwidth, item.imgrightheight, align, context));
  return text;
}

void buildLineTexts(std::vector<ListImgItemModel> items, const LayoutMetrics& metrics,
                    std::function<void(std::vector<ui::AttributedText>)> done) {
  AppContext& app = AppContext::current();
  // The context is taken while the closure is made, before the worker starts, so the worker does
  // not read the current UI context.
  app.globalQueue().async([items = std::move(items), context = lineTextContext(metrics),
                           &loop = app.runLoop(), done = std::move(done)] {
    std::vector<ui::AttributedText> texts;
    texts.reserve(items.size());
    // One text per item in the same order, so `done` can match them by index.
    for (const auto& item : items) texts.push_back(textWithModel(item, context));
    loop.post([texts = std::move(texts), done] { done(texts); });
  });
}

void applyLine(ui::RichLabel& label, const ui::AttributedText& text, const ui::TextContainer& container,
               const ListImgItemModel& item, const LayoutMetrics& metrics) {
  // Laid out once, in the line's own font: a font set on a label that holds
  // text lays it out again. Pango measures are the costly part of a line.
  const ui::Font before = label.font();
  const ui::Font font = ui::Font::systemFont(metrics.sW(item.textsize));
  // Emptying the label first means the font change has no text to lay out again.
  label.setTextLayout({});
  label.setFont(font);
  // An empty text is laid out in the font the label had before this call.
  label.setTextLayout(ui::TextLayout::layout(text, container, text.empty() ? before : font));
  label.setTextColor(colorFromHexText(item.textcolor));
}

}  // namespace qvb
