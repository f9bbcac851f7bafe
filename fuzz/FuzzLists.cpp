// Fuzzes the list and classification pages' server replies: a list reply
// through the list page's update, and one body as a category reply and as
// an item reply of the columns, each applied to a fresh page or column on
// a 375-point screen.
//
// Beyond not crashing: the list shows one item per entry, every item size
// is finite and not negative, and the item column keeps at least one item
// per row.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/AppContext.h"
#include "core/ConfigStore.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "pages/BHCategoryColumns.h"
#include "pages/ListViewController.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

using namespace qvb;

namespace {

struct World {
  std::shared_ptr<fnd::VirtualRunLoop> loop = std::make_shared<fnd::VirtualRunLoop>();
  std::unique_ptr<AppContext> ctx;
  std::unique_ptr<AppContext::Scope> scope;
  World() {
    const auto dir = std::filesystem::temp_directory_path() / "qvb-fuzz-lists";
    std::filesystem::create_directories(dir / "bundle");
    AppContext::Options o;
    o.bundleDir = dir / "bundle";
    o.dataDir = dir / "data";
    o.runLoop = loop;
    o.backgroundThreads = 1;
    ctx = std::make_unique<AppContext>(std::move(o));
    scope = std::make_unique<AppContext::Scope>(*ctx);
    ConfigStore::current().store(fnd::Value{{"isNativeListNav", "1"}});
  }
};

void checkSize(const ui::Rect& r) {
  if (!std::isfinite(r.width()) || !std::isfinite(r.height()) || r.width() < 0 || r.height() < 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  auto reply = fnd::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;

  auto list = std::make_shared<ListViewController>();
  auto window = std::make_shared<ui::Window>();
  window->setRootViewController(std::make_shared<ui::NavigationController>(list));
  window->makeKeyAndVisible();
  const fnd::Value* all = fnd::member(*reply, "all_data");
  list->updateDataWithDic(all ? *all : *reply);
  auto& cv = *list->collectionView();
  if (cv.numberOfItemsInSection(0) != static_cast<std::int64_t>(list->dataArray().size())) std::abort();
  for (std::int64_t i = 0; i < cv.numberOfItemsInSection(0); ++i)
    checkSize(cv.frameForItemAtIndexPath({0, i}));

  auto left = BHCategoryLeftTabelView::make({0, 0, 100, 600}, ui::TableViewStyle::Plain);
  left->updateDataWithDic(*reply);
  auto right = BHCategoryRightCollectionView::make({101, 0, 274, 600}, {});
  right->updateDataWithDic(*reply);
  right->updateDataWithDic(*reply);
  if (right->eachLineNum() < 1 || !std::isfinite(right->itemSide())) std::abort();
  for (std::int64_t i = 0; i < right->numberOfItemsInSection(0); ++i)
    checkSize(right->frameForItemAtIndexPath({0, i}));
  window->setRootViewController(nullptr);
  world.loop->advance(0);
  return 0;
}
