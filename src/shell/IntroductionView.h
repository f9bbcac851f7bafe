#pragma once
// The guide pages: full-screen bundle images the user swipes through, with
// an enter button on the last page (or covering the whole view when none is
// given). Leaving fades the view out and takes it off its superview; the
// container below is simply uncovered. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace qvb {

class IntroductionView : public ui::View, public ui::ScrollViewDelegate {
 public:
  // Every page image view carries this tag.
  static constexpr int kPageTag = 1988;

  // The pages of `images` (bundle image names, in order), the screen's size.
  // Without `button`, a clear one covering the whole view.
  static std::shared_ptr<IntroductionView> make(std::vector<std::string> images,
                                                std::shared_ptr<ui::Button> button = nullptr);
  explicit IntroductionView(ui::Rect frame) : View(frame) {}

  std::vector<std::string> imageArray;
  std::shared_ptr<ui::Button> enterButton;
  // Never takes touches and stays hidden: its alpha only tells whether it or
  // the enter button is current.
  std::shared_ptr<ui::PageControl> pageControl;
  std::shared_ptr<ui::ScrollView> pagingScrollView;
  // Called once the view has left its superview.
  std::function<void()> didLeave;

  void reloadPages();
  // Fades out over a second, then leaves; once only.
  void enterApp();

  void layoutSubviews() override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void initWithImage(std::shared_ptr<ui::Button> button);
  void placeEnterButton();
  // The enter button is current (last page, or a single one) or not; while
  // not it is hidden as well, since it takes no touches then.
  void showEnterButton(bool shown);
  long currentPage() const;

  bool leaving_ = false;
};

}  // namespace qvb
