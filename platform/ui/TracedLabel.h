#pragma once
// A label whose text a person follows as it changes (a page counter): under
// a trace name, each new text is traced ("view NAME text=\"2/3\"").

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
};

}  // namespace qvb::ui
