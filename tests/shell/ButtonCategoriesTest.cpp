#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/ButtonCategories.h"
#include "support/LogCapture.h"
#include "support/TestContext.h"

using namespace qvb;
namespace fs = std::filesystem;

namespace {

void copyFixture(const std::string& name, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(test::sourceDir() / "tests/shell/fixtures" / name, to, fs::copy_options::overwrite_existing);
}

class ButtonCategoriesTest : public ::testing::Test {
 protected:
  ButtonCategoriesTest()
      : tc([](const fs::path& bundle) {
          copyFixture("picture-30x20.png", bundle / "icon.png");
          copyFixture("picture-30x20.png", bundle / "sub" / "back@2x.png");
        }) {
    // A readable image just outside the bundle.
    copyFixture("picture-30x20.png", tc.bundleDir().parent_path() / "secret.png");
  }

  test::TestContext tc;
  ui::Button button;
  test::LogCapture logs{test::LogCapture::Log};
};

TEST_F(ButtonCategoriesTest, ReadsTheNormalImageFromTheBundleFile) {
  y_setImage(button, "icon.png");
  auto image = button.imageForState(ui::ControlState::Normal);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 30);
  EXPECT_EQ(image->path(), tc.bundleDir() / "icon.png");

  y_setImage(button, "sub/back@2x.png");
  image = button.imageForState(ui::ControlState::Normal);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 2);

  y_setImage(button, "nothing.png");
  EXPECT_FALSE(button.imageForState(ui::ControlState::Normal));
}

TEST_F(ButtonCategoriesTest, ReadsTheFileAgainEachTime) {
  y_setImage(button, "icon.png");
  copyFixture("picture-1200x600.png", tc.bundleDir() / "icon.png");
  y_setImage(button, "icon.png");
  auto image = button.imageForState(ui::ControlState::Normal);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 1200);
}

TEST_F(ButtonCategoriesTest, RefusesNamesThatLeaveTheBundle) {
  const std::string outside = (tc.bundleDir().parent_path() / "secret.png").string();
  for (const std::string& name :
       {std::string("../secret.png"), std::string("sub/../../secret.png"), outside}) {
    SCOPED_TRACE(name);
    y_setImage(button, "icon.png");
    logs.clear();
    y_setImage(button, name);
    EXPECT_FALSE(button.imageForState(ui::ControlState::Normal));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs.lines()[0].find("refused"), std::string::npos);
  }
}

}  // namespace
