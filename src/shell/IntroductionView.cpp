/*
 * Shows a row of full-screen pictures in a paging scroll view, with an enter button that fades in
 * on the last page. The view is built first and its parts after, since the delegate and the weak
 * callbacks need a shared owner. Scrolling drives the rest: each scroll event works out the page
 * from the offset, trades the page control's alpha against the button's, and leaves when dragged
 * far enough past the end. The "enterType" setting rules out one way of leaving: "1" the drag, "2"
 * the button.
 */
#include "shell/IntroductionView.h"

#include <cmath>

#include "core/AppContext.h"
#include "core/Config.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

constexpr double kPageControlHeight = 30;
// How far past the last page a drag leaves.
constexpr double kLeaveOvershoot = 30;

}  // namespace

std::shared_ptr<IntroductionView> IntroductionView::make(std::vector<std::string> images,
                                                         std::shared_ptr<ui::Button> button) {
  auto view = std::make_shared<IntroductionView>(ui::Screen::main().bounds());
  view->imageArray = std::move(images);
  // The names must be in place before this call, whose reloadPages builds the pages from them.
  view->initWithImage(std::move(button));
  return view;
}

void IntroductionView::initWithImage(std::shared_ptr<ui::Button> button) {
  setAccessibilityIdentifier("guide");
  pagingScrollView = std::make_shared<ui::ScrollView>(bounds());
  pagingScrollView->setPagingEnabled(true);
  pagingScrollView->setShowsHorizontalScrollIndicator(false);
  pagingScrollView->setDelegate(std::static_pointer_cast<IntroductionView>(shared_from_this()));
  addSubview(pagingScrollView);

  pageControl = std::make_shared<ui::PageControl>();
  pageControl->setUserInteractionEnabled(false);
  pageControl->setHidden(true);
  pageControl->setTraceName("guide");
  addSubview(pageControl);

  if (!button) {
    button = std::make_shared<ui::Button>(bounds());
    button->setBackgroundColor(ui::Color::clear());
  }
  enterButton = std::move(button);
  enterButton->setAccessibilityIdentifier("guideEnter");
  std::weak_ptr<ui::View> weak = weak_from_this();
  enterButton->addTarget(
      ui::ControlEvent::TouchUpInside,
      [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<IntroductionView>(weak.lock())) self->enterApp();
      },
      "enterApp");
  addSubview(enterButton);

  // Comes after the scroll view, page control and button exist, since it uses all three.
  reloadPages();
  setBackgroundColor(ui::Color::white());
}

void IntroductionView::reloadPages() {
  // Loops over a copy, because removing a page changes the scroll view's own list.
  for (auto& page : std::vector(pagingScrollView->subviews()))
    if (page->tag() == kPageTag) page->removeFromSuperview();
  const double w = width(), h = height();
  const auto count = static_cast<long>(imageArray.size());
  pageControl->setNumberOfPages(count);
  const double screenScale = ui::Screen::main().scale();
  double x = 0;
  for (const auto& name : imageArray) {
    auto page =
        std::make_shared<ui::ImageView>(ui::Image::named(AppContext::current().bundle(), name, screenScale));
    page->setFrame({x, 0, w, h});
    page->setTag(kPageTag);
    page->setContentMode(ui::ContentMode::ScaleAspectFill);
    page->setClipsToBounds(true);
    pagingScrollView->addSubview(page);
    x += w;
  }
  // A single page is already the last one. The alpha of 0 tells scrollViewDidScroll that the
  // button is current, so the first scroll starts no fade.
  if (count == 1) {
    showEnterButton(true);
    pageControl->setAlpha(0);
  } else {
    showEnterButton(false);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

// A single page is one point wider than the view, so that it can still be
// dragged past its end.
void IntroductionView::layoutSubviews() {
  const double w = width(), h = height();
  placeEnterButton();
  pageControl->setFrame({0, h - kPageControlHeight, w, kPageControlHeight});
  pagingScrollView->setFrame(bounds());
  double contentWidth = w * static_cast<double>(imageArray.size());
  if (contentWidth == pagingScrollView->width()) contentWidth += 1;
  pagingScrollView->setContentSize({contentWidth, h});
  // Puts the offset back on the current page after a change of size: page 2 at width 400 sits at
  // 800.
  pagingScrollView->setContentOffset({w * static_cast<double>(pageControl->currentPage()), 0});
  double x = 0;
  for (const auto& page : pagingScrollView->subviews()) {
    if (page->tag() != kPageTag) continue;
    page->setFrame({x, 0, w, h});
    x += w;
  }
}

void IntroductionView::placeEnterButton() {
  ui::Size size = enterButton->bounds().size;
  // A button without a size gets 60% of the width by 40: in a 400 by 800 view it is 240 wide, at x
  // 80 and y 730.
  if (size.width == 0 || size.height == 0) size = {0.6 * width(), 40};
  double bottom = height() - kPageControlHeight;
  enterButton->setFrame({(width() - size.width) / 2, bottom - size.height, size.width, size.height});
}

void IntroductionView::showEnterButton(bool shown) {
  enterButton->setAlpha(shown ? 1 : 0);
  enterButton->setHidden(!shown || configText("enterType") == "2");
}

long IntroductionView::currentPage() const {
  double w = width();
  // Cuts towards zero, so a page counts once it is fully reached: at width 400, offset 799 is page
  // 1 and 800 is page 2. A pull before the first page, say -30, still gives 0.
  return w > 0 ? static_cast<long>(std::trunc(pagingScrollView->contentOffset().x / w)) : 0;
}

void IntroductionView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const long page = currentPage();
  pageControl->setCurrentPage(page);
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<IntroductionView>(weak.lock()); };
  // An alpha of exactly 1 or 0 serves as the state here, so once it has changed, further scroll
  // events on the same side start no new fade.
  if (pageControl->numberOfPages() == page + 1 && pageControl->alpha() == 1) {
    showEnterButton(false);
    ui::View::animate(0.4, [self] {
      if (auto me = self()) {
        me->showEnterButton(true);
        me->pageControl->setAlpha(0);
      }
    });
  } else if (pageControl->numberOfPages() != page + 1 && pageControl->alpha() == 0) {
    ui::View::animate(0.4, [self] {
      if (auto me = self()) {
        me->showEnterButton(false);
        me->pageControl->setAlpha(1);
      }
    });
  }
  // Three pages 400 wide leave beyond offset 1200 - 400 + 30 = 830; a single page, 401 wide in
  // content, beyond 31.
  if (scrollView.contentOffset().x > scrollView.contentSize().width - width() + kLeaveOvershoot &&
      configText("enterType") != "1")
    enterApp();
}

void IntroductionView::enterApp() {
  // The drag test can hold for several scroll events in a row and a tap can come during the fade;
  // the first one in wins.
  if (leaving_) return;
  leaving_ = true;
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animate(
      1,
      [weak] {
        if (auto self = std::static_pointer_cast<IntroductionView>(weak.lock())) {
          self->setAlpha(0);
          self->pageControl->setAlpha(0);
        }
      },
      [weak](bool) {
        // This strong pointer keeps the view alive through its removal, so that didLeave can still
        // be read afterwards.
        auto self = std::static_pointer_cast<IntroductionView>(weak.lock());
        if (!self) return;
        self->removeFromSuperview();
        if (self->didLeave) self->didLeave();
      });
}

}  // namespace qvb
