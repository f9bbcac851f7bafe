/*
 * Builds the privacy statement panel from configured texts and colours: a title, the statement, an
 * agree and a refuse button, and up to two tappable clauses within the statement. The parts are
 * laid out from top to bottom, each placed by the one above, and the panel's own height is summed
 * last. Taps on buttons and clauses go to a weakly held delegate; once it is gone they do nothing.
 */
#include "shell/PrivacyView.h"

#include <algorithm>

#include "core/ColorCategories.h"
#include "core/Config.h"
#include "ui/Screen.h"

namespace qvb {

namespace {

// A text equal to its key after "_" is a placeholder: not set.
std::optional<std::string> setText(std::string_view key) {
  std::string text = configText(key);
  if (text.empty() || text == "_" + std::string(key)) return std::nullopt;
  return text;
}

std::optional<ui::Color> setColor(std::string_view key) {
  auto text = setText(key);
  // An unset key gives nullopt, so callers leave the control's own colour alone.
  if (!text) return std::nullopt;
  return colorFromConfigTextOrClear(*text);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement is never scanned again. An empty
  // `from` would match forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string PrivacyView::displayText(std::string_view content) {
  std::string text(content);
  // The configured text spells a tab or line break as a backslash and a letter: a\nb[n]c becomes
  // three lines.
  replaceAll(text, "\\t", "\t");
  replaceAll(text, "\\n", "\n");
  replaceAll(text, "[n]", "\n");
  return text;
}

std::shared_ptr<PrivacyView> PrivacyView::make(ui::Rect frame) {
  auto view = std::make_shared<PrivacyView>(frame);
  // Building needs shared_from_this() and weak_from_this(), which work only once a shared_ptr owns
  // the view, so the constructor cannot do it.
  view->creatView(frame.width());
  return view;
}

void PrivacyView::creatView(double w) {
  title_ = std::make_shared<ui::Label>(ui::Rect{0, 0, w, 40});
  title_->setFont(ui::Font::systemFont(15));
  title_->setTextAlignment(ui::TextAlignment::Center);
  if (auto t = setText("privacy_statement_title")) title_->setText(*t);
  addSubview(title_);

  myContentView = std::make_shared<ui::TextView>(ui::Rect{0, 40, w, 150});
  myContentView->setFont(ui::Font::systemFont(14));
  myContentView->setTextAlignment(ui::TextAlignment::Center);
  myContentView->setEditable(false);
  myContentView->setTextDelegate(std::static_pointer_cast<PrivacyView>(shared_from_this()));
  if (auto t = setText("privacy_statement_content")) myContentView->setText(displayText(*t));
  addSubview(myContentView);
  // Replaces the provisional height of 150 with the fitted one; it must run before the buttons are
  // placed, as they hang on this frame's lower edge.
  textViewDidChange();

  // Buttons are centred: a width of 300 gives 180 wide buttons starting at 60.
  double bw = 0.6 * w, bx = (w - bw) / 2;
  sure_ = std::make_shared<ui::Button>(ui::Rect{bx, myContentView->frame().maxY() + 10, bw, 40});
  if (auto t = setText("privacy_statement_sure_text")) sure_->setTitle(*t);
  if (auto c = setColor("privacy_statement_sureText_color")) sure_->setTitleColor(*c);
  if (auto c = setColor("privacy_statement_sureBt_bg_color")) sure_->setBackgroundColor(*c);
  sure_->titleLabel().setFont(ui::Font::systemFont(13));
  sure_->layer().cornerRadius = 20;
  sure_->layer().masksToBounds = true;
  addSubview(sure_);

  refuse_ = std::make_shared<ui::Button>(ui::Rect{bx, sure_->frame().maxY() + 10, bw, 40});
  if (auto t = setText("privacy_statement_refuse_text")) refuse_->setTitle(*t);
  if (auto c = setColor("privacy_statement_refuseText_color")) refuse_->setTitleColor(*c);
  refuse_->titleLabel().setFont(ui::Font::systemFont(13));
  addSubview(refuse_);

  ui::Rect f = frame();
  // Title, text, two buttons of 40 and two gaps of 10: a text 200 high makes the panel 340 high.
  setFrame({f.x(), f.y(), w, 40 + myContentView->frame().height() + 40 + 40 + 20});

  // The view owns the buttons and they keep these handlers, so a strong capture would form a cycle
  // and the view would never be freed.
  std::weak_ptr<ui::View> weak = weak_from_this();
  auto tell = [weak](bool agree) {
    return [weak, agree](ui::Control& sender) {
      auto self = std::static_pointer_cast<PrivacyView>(weak.lock());
      if (!self) return;
      auto d = self->delegate.lock();
      auto& button = static_cast<ui::Button&>(sender);
      if (d && agree) d->didSelectLeftBtn(button);
      if (d && !agree) d->didSelectRightBtn(button);
    };
  };
  sure_->addTarget(ui::ControlEvent::TouchUpInside, tell(true), "didSelectLeftBtn:");
  refuse_->addTarget(ui::ControlEvent::TouchUpInside, tell(false), "didSelectRightBtn:");
  agreementSetupHanle();
}

void PrivacyView::textViewDidChange() {
  auto& tv = *myContentView;
  tv.flashScrollIndicators();
  // On a short screen (a phone on its side) the room left is small or
  // negative: the text keeps a few readable lines and scrolls.
  double most = std::max(ui::Screen::main().bounds().height() - 400, kLeastTextHeight);
  double needed = tv.heightThatFits(tv.frame().width());
  // On a screen 667 high the limit is 267, unless kLeastTextHeight is larger: a text needing 300
  // scrolls within 267, one needing 200 gets exactly 200 and no scrolling.
  bool tooLong = most <= needed;
  tv.setScrollEnabled(tooLong);
  ui::Rect f = tv.frame();
  tv.setFrame({f.x(), f.y(), f.width(), tooLong ? most : needed});
  tv.setContentSize({f.width(), needed});
}

void PrivacyView::agreementSetupHanle() {
  auto& tv = *myContentView;
  const std::string& text = tv.text();
  // The size scales with screen width: 11 points at 375, 22 at 750.
  tv.setFont(ui::Font::systemFont(ui::Screen::main().bounds().width() / 375 * 11));
  tv.setTextColor(ui::Color::rgb255(142, 142, 142));
  tv.setLineSpacing(5);
  if (auto c = setColor("privacy_statement_clauseText_color")) tv.setLinkColor(*c);
  auto link = [&](const char* key, const char* value) {
    auto clause = setText(key);
    if (!clause) return;
    // Searches the text as displayed, after its escapes were replaced, and links only the first
    // occurrence; a clause that does not occur gets no link.
    std::size_t at = text.find(*clause);
    if (at != std::string::npos) tv.addLink({at, clause->size(), value});
  };
  link("privacy_statement_clause_left", kLeftLink);
  link("privacy_statement_clause_right", kRightLink);
}

bool PrivacyView::shouldInteractWithURL(ui::TextView&, const std::string& url) {
  auto d = delegate.lock();
  if (d && url == kLeftLink) d->didSelectLeftUrl();
  if (d && url == kRightLink) d->didSelectRightUrl();
  // The link values are markers for the delegate, not addresses to open, so the answer is false
  // for every url.
  return false;
}

}  // namespace qvb
