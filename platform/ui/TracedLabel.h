#pragma once
// A label whose text a person follows as it changes (a page counter, a
// screen's title): under a trace name, each new text and font is traced
// ("view NAME text=\"2/3\"", "view NAME font=system 18 weight=0.5").

#include <string>

#include "foundation/Log.h"
#include "ui/Label.h"
#include "ui/TraceText.h"

namespace qvb::ui {

class TracedLabel final : public Label {
 public:
  using Label::Label;

  void setText(std::string t) {
    if (t != text() && !traceName().empty()) fnd::trace("view " + traceName() + " text=" + traceQuote(t));
    Label::setText(std::move(t));
  }
  void setFont(Font f) {
    if (f != font() && !traceName().empty()) fnd::trace("view " + traceName() + " font=" + describeFont(f));
    Label::setFont(std::move(f));
  }
};

}  // namespace qvb::ui
