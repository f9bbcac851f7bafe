#pragma once
// The rich text lines of the goods, picture-list and two-text cells: a small
// picture inline before the text, the text, a small picture after it. The
// texts are built off the main thread (inline pictures are fetched
// synchronously there) and applied to their labels on the main thread.

#include <functional>
#include <memory>
#include <vector>

#include "home/LayoutBuilder.h"
#include "home/LayoutModels.h"
#include "ui/RichLabel.h"

namespace qvb::fnd {
class HttpClient;
}

namespace qvb {

// What the builder needs, taken on the main thread when the work starts.
struct LineTextContext {
  fnd::HttpClient* http = nullptr;
  double screenWidth = 375;
  double screenScale = 1;
};
LineTextContext lineTextContext(const LayoutMetrics& metrics);

// textWithModel: the leading thumbnail (at most the larger of its width and
// height, cut to a whole number, in points), the text, the trailing one; each
// aligned to the system font of textsize × W / 375. A missing or failed
// picture is an empty attachment of zero size. Never on the main thread.
ui::AttributedText textWithModel(const ListImgItemModel& item, const LineTextContext& context);

// Builds the texts of `items` on the global queue and hands them to `done`
// on the main queue, in order. Main thread.
void buildLineTexts(std::vector<ListImgItemModel> items, const LayoutMetrics& metrics,
                    std::function<void(std::vector<ui::AttributedText>)> done);

// A line's look from its item: text laid out in `container`, system font of
// sW(textsize), colour from its colour text. Main thread.
void applyLine(ui::RichLabel& label, const ui::AttributedText& text, const ui::TextContainer& container,
               const ListImgItemModel& item, const LayoutMetrics& metrics);

}  // namespace qvb
