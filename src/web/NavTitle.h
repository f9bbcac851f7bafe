#pragma once
// The navigation bar's title text: what a person reads there, traced when it
// changes ("navbar title \"TEXT\""). Main thread.

#include <string>

#include "ui/Label.h"

namespace qvb {

void setNavTitle(ui::Label& label, std::string text);

}  // namespace qvb
