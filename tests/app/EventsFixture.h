#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/EventRunner.h"
#include "ui/UiFixture.h"

namespace qvb::app::test {

// Plays an events script on the virtual clock to its end and hands back what
// it traced.
class EventsTest : public ui::test::UiTest {
 protected:
  std::vector<std::string> run(std::string_view script, PageTap pageTap = {}) {
    traces.clear();
    EventRunner runner(loop, *ctx, EventRunner::linesOf(script));
    runner.setPageTap(std::move(pageTap));
    runner.start();
    loop.runUntilIdle();
    return traces.lines();
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

}  // namespace qvb::app::test
