// The pull-to-refresh header: its texts by state and "refreshType", the
// bundle picture's size, and a pull that runs the action once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BundleFiles.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"
#include "ui/ScrollView.h"
#include "views/MyDIYHeader.h"

namespace qvb::test {
namespace {

TestContext withRefreshType(const char* type) {
  fnd::Value config = fnd::Value::object();
  if (type) config["refreshType"] = type;
  return TestContext([&](const std::filesystem::path& bundle) { writeConfig(bundle, config); });
}

TEST(MyDIYHeader, TextsFollowTheStateWhenRefreshTypeIsZero) {
  auto tc = withRefreshType("0");
  int refreshes = 0;
  auto header = MyDIYHeader::headerWithRefreshingTarget([&] { ++refreshes; });
  ui::ScrollView scroll(ui::Rect{0, 0, 375, 600});
  scroll.setRefreshHeader(header);
  // The picture is decoded off the main thread: none until it comes.
  EXPECT_EQ(header->imageSize(), (ui::Size{0, 0}));
  ASSERT_TRUE(tc.loop().waitUntil([&] { return header->imageSize().width > 0; }));
  // Decoded once: the next header has it at once.
  EXPECT_EQ(MyDIYHeader::headerWithRefreshingTarget({})->imageSize(), (ui::Size{200, 100}));
  header->layoutSubviews();
  EXPECT_EQ(header->frame(), (ui::Rect{0, -50, 375, 50}));
  // The bundle's 200 x 100 picture: 60 x 30, centred 30 points left of the text.
  EXPECT_EQ(header->imageSize(), (ui::Size{200, 100}));
  EXPECT_EQ(header->label()->frame(), (ui::Rect{112.5, 0, 150, 50}));
  EXPECT_EQ(header->headerImage()->frame(), (ui::Rect{52.5, 10, 60, 30}));
  EXPECT_FALSE(header->label()->isHidden());

  LogCapture traces(LogCapture::Trace);
  header->scrollViewContentOffsetDidChange(-20);
  EXPECT_EQ(header->label()->text(), "下拉可以刷新");
  header->setState(MyDIYHeader::State::Pulling);
  EXPECT_EQ(header->label()->text(), "松开立即刷新");
  header->setState(MyDIYHeader::State::Idle);
  header->scrollViewContentOffsetDidChange(-80);
  EXPECT_EQ(header->label()->text(), "正在加载数据...");
  header->scrollViewContentOffsetDidChange(-90);
  header->beginRefreshing();
  EXPECT_EQ(refreshes, 1);
  header->endRefreshing();
  EXPECT_EQ(header->label()->text(), "下拉可以刷新");
  EXPECT_FALSE(header->isRefreshing());
  // Each text a person reads, as it changes.
  EXPECT_EQ(traces.lines(),
            (std::vector<std::string>{"refresh header \"松开立即刷新\"", "refresh header \"下拉可以刷新\"",
                                      "refresh header \"松开立即刷新\"", "refresh header \"正在加载数据...\"",
                                      "refresh header \"下拉可以刷新\""}));
}

TEST(MyDIYHeader, OtherRefreshTypesShowThePictureAlone) {
  for (const char* type : {"1", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(type ? type : "none");
    auto tc = withRefreshType(type);
    auto header = MyDIYHeader::headerWithRefreshingTarget({});
    ASSERT_TRUE(tc.loop().waitUntil([&] { return header->imageSize().width > 0; }));
    header->setFrame({0, -50, 320, 50});
    header->layoutSubviews();
    EXPECT_TRUE(header->label()->isHidden());
    EXPECT_EQ(header->headerImage()->frame(), (ui::Rect{130, 10, 60, 30}));
  }
}

}  // namespace
}  // namespace qvb::test
