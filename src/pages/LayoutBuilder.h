#pragma once
// Turns the builder platform's layout blocks into the home page's sections.
// Each block type has its own builder, callable alone (the list page builds
// the same models one element at a time). Server values are read by the
// foundation's rules: a missing key, a null or a value of another kind (an
// object or list for a text or number, a text for a list) leaves the initial
// value; non-object blocks and elements are skipped; sizes are bounded so one
// absurd size cannot break the page's layout. Never throws. Main thread.

#include <vector>

#include "foundation/Value.h"
#include "pages/LayoutModels.h"

namespace qvb {

// The screen width and the design scale factors the builders size with.
struct LayoutMetrics {
  double width = 375;
  double scaleW = 1;
  double scaleH = 1;
  double sW(double x) const { return x * scaleW; }
  double sH(double x) const { return x * scaleH; }
};

class LayoutBuilder {
 public:
  explicit LayoutBuilder(LayoutMetrics metrics) : m_(metrics) {}

  // dealDataWithArray: every block of `allData` (a list; anything else adds
  // nothing), appended to `out` in order.
  void dealDataWithArray(const fnd::Value& allData, std::vector<LayoutBlockEntry>& out) const;
  // The entries of one block; false for a block of no known type.
  bool dealBlock(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;

  void dealPageScrollModelWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealNavigationModelWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealGoodsViewModelWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealFourMapModelWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void deaLThreeMapModelWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealPicListImgLeftSubrightWithDictionary(const fnd::Value& block,
                                                std::vector<LayoutBlockEntry>& out) const;
  void dealTitleImgWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealGoodsListImgWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealGoodslistImgupWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealImgRowWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;
  void dealTwoTextWithDictionary(const fnd::Value& block, std::vector<LayoutBlockEntry>& out) const;

  // Per element, for pages that build one item at a time.
  std::shared_ptr<NavigationModel> navigationModel(const fnd::Value& item, const fnd::Value* num) const;
  std::shared_ptr<GoodsViewModel> goodsViewModel(const fnd::Value& item) const;
  std::shared_ptr<ListImgModel> listImgModel(const fnd::Value& item, const std::string& type) const;
  std::shared_ptr<GoodsListImgModel> goodsListImgModel(const fnd::Value& item, const std::string& type) const;
  std::shared_ptr<TwoTextModel> twoTextModel(const fnd::Value& item) const;

 private:
  LayoutMetrics m_;
};

// The reading rules of server values, shared by the home page's models and
// the other native pages.
namespace layout {
// Text: a text as it is, a number as its decimal form; "" otherwise.
std::string text(const fnd::Value& dict, const char* key);
// A size, by the foundation's size rule (fnd::sizeValue).
float size(const fnd::Value& dict, const char* key);
double size(double value);
// An int: the number or the number a text spells, bounded to 32 bits.
int integer(const fnd::Value& dict, const char* key);
// The elements of a list member (nothing for a missing or non-list value).
const fnd::Value* list(const fnd::Value& dict, const char* key);
// Whether a page of entries may replace a page's kept copy: an object whose
// "list" is a list (empty included). An error body or another shape would
// leave the next offline start with nothing to show.
bool keepableList(const fnd::Value& dict);
}  // namespace layout

}  // namespace qvb
