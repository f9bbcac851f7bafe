#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppContext.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

std::vector<std::string> gone;

struct Older {
  ~Older() { gone.push_back("older"); }
};

// Reaches the older object while it goes: it must still be the one made
// first, not a new one made during teardown.
struct Newer {
  explicit Newer(AppContext& ctx) : ctx(ctx), older(&ctx.shared<Older>()) {}
  ~Newer() { gone.push_back(&ctx.shared<Older>() == older ? "newer saw older" : "newer made another"); }
  AppContext& ctx;
  Older* older;
};

TEST(AppContextTeardown, SharedObjectsGoNewestFirstAndStillReachOlderOnes) {
  gone.clear();
  {
    TestContext tc;
    tc.ctx().shared<Newer>();
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"newer saw older", "older"}));
}

}  // namespace
}  // namespace qvb::test
