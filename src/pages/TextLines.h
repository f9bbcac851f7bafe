#pragma once
// The rich text lines of the goods, picture-list and two-text cells: a small
// picture inline before the text, the text, a small picture after it. The
// inline pictures of a set of lines are fetched together, holding no thread,
// and decoded off the main thread; the texts are then built and applied to
// their labels on the main thread.

#include <functional>
#include <memory>
#include <vector>

#include "pages/LayoutBuilder.h"
#include "pages/LayoutModels.h"
#include "ui/RichLabel.h"

namespace qvb {

// What the builder needs, taken on the main thread when the work starts.
struct LineTextContext {
  double screenWidth = 375;
  double screenScale = 1;
};
LineTextContext lineTextContext(const LayoutMetrics& metrics);

// A line's inline pictures as they arrived: thumbnails at most the larger of
// their width and height (cut to a whole number) in points; null for none.
struct LinePictures {
  ui::ImagePtr left;
  ui::ImagePtr right;
};

// textWithModel: the leading thumbnail, the text, the trailing one; each
// aligned to the system font of textsize × W / 375. A missing or failed
// picture is an empty attachment of zero size.
ui::AttributedText textWithModel(const ListImgItemModel& item, const LinePictures& pictures,
                                 const LineTextContext& context);

// Fetches the inline pictures of `items` (all at once, each under the home
// page's caps) and, when the last has arrived or failed, hands the texts to
// `done` on the main queue, in order; never before this returns. Main
// thread.
void buildLineTexts(std::vector<ListImgItemModel> items, const LayoutMetrics& metrics,
                    std::function<void(std::vector<ui::AttributedText>)> done);

// A line's look from its item: text laid out in `container`, system font of
// sW(textsize), colour from its colour text. Main thread.
void applyLine(ui::RichLabel& label, const ui::AttributedText& text, const ui::TextContainer& container,
               const ListImgItemModel& item, const LayoutMetrics& metrics);

}  // namespace qvb
