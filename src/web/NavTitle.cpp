/*
 * An unchanged text returns early; the trace comes first because the text is then moved away.
 */
#include "web/NavTitle.h"

#include "foundation/Log.h"
#include "ui/TraceText.h"

namespace qvb {

void setNavTitle(ui::Label& label, std::string text) {
  if (text == label.text()) return;
  fnd::trace("navbar title " + ui::traceQuote(text));
  label.setText(std::move(text));
}

}  // namespace qvb
