// The pull-to-refresh kit's header: states from the scroll offset, one action
// a refresh, and the three hooks a look hangs on.

#include <gtest/gtest.h>

#include "ui/RefreshHeader.h"
#include "ui/ScrollView.h"

namespace qvb::ui {
namespace {

class Recording : public RefreshHeader {
 public:
  Recording(std::function<void()> action, std::vector<std::string>& log)
      : RefreshHeader(std::move(action), kDefaultHeight), log_(log) {}
  std::vector<std::string>& log_;

 protected:
  void prepare() override { log_.push_back("prepare"); }
  void placeSubviews() override { log_.push_back("place " + std::to_string(static_cast<int>(width()))); }
  void stateDidChange(State from) override {
    log_.push_back(std::to_string(static_cast<int>(from)) + "->" + std::to_string(static_cast<int>(state())));
  }
};

TEST(RefreshHeader, APullPastItsHeightRefreshesOnceUntilEnded) {
  std::vector<std::string> log;
  int refreshes = 0;
  auto header = RefreshHeader::make<Recording>([&] { ++refreshes; }, log);
  EXPECT_EQ(log, (std::vector<std::string>{"prepare", "place 0"}));
  EXPECT_EQ(header->frame(), (Rect{0, -54, 0, 54}));

  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 480});
  scroll->setRefreshHeader(header);
  header->layoutSubviews();
  EXPECT_EQ(log.back(), "place 320");
  log.clear();

  header->scrollViewContentOffsetDidChange(-20);  // a short pull: idle, no change
  header->setState(RefreshHeader::State::Idle);
  EXPECT_TRUE(log.empty());
  header->scrollViewContentOffsetDidChange(-60);
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_EQ(refreshes, 1);
  header->scrollViewContentOffsetDidChange(-90);  // still refreshing: ignored
  header->beginRefreshing();
  EXPECT_EQ(refreshes, 1);
  header->endRefreshing();
  EXPECT_EQ(header->state(), RefreshHeader::State::Idle);
  EXPECT_EQ(log, (std::vector<std::string>{"0->1", "1->2", "2->0"}));

  // An action that ends the refresh at once leaves the header idle.
  std::shared_ptr<Recording> quick;
  quick = RefreshHeader::make<Recording>([&] { quick->endRefreshing(); }, log);
  quick->beginRefreshing();
  EXPECT_EQ(quick->state(), RefreshHeader::State::Idle);
}

}  // namespace
}  // namespace qvb::ui
