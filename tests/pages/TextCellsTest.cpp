// The title-and-picture, goods, picture-list and two-text cells: geometry on
// the design screens, icons at their loaded sizes, taps by button tag, line
// texts built off the main thread from inline pictures on 127.0.0.1, cuts
// and alignments, and the main picture waiting for the lines.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "pages/GoodsCells.h"
#include "pages/TitleImgCells.h"
#include "support/LocalHttpServer.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

using fnd::Value;

// The 375-point design width with both factors at 1, so frames expected against it are plain
// design points with no scaling to work out.
const LayoutMetrics kDesign{375, 1, 1};

// Compares within 1e-9 because some wanted values are thirds, such as 20.0 / 3 or (375 - 50) /
// 3.0, where exact equality of doubles could fail on the last bit. Frames made of whole or half
// points are compared with EXPECT_EQ instead.
void expectNear(const ui::Rect& got, const ui::Rect& want) {
  EXPECT_NEAR(got.x(), want.x(), 1e-9);
  EXPECT_NEAR(got.y(), want.y(), 1e-9);
  EXPECT_NEAR(got.width(), want.width(), 1e-9);
  EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

// Encodes a flat picture of the wanted pixel size. The cast comes first in the product so that it
// is computed in size_t rather than int, and the four bytes per pixel are all 90. The bytes come
// back as a std::string because that is what the handlers pass to set_content.
std::string png(int w, int h) {
  auto bytes = ui::Image::fromRGBA(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 90))
                   ->pngData();
  return {bytes.begin(), bytes.end()};
}

// Joins a picture server, a log of the paths it was asked for and the app context. The handlers
// run on the server's threads while the tests read the log on their own, so every access to paths
// takes the mutex.
class TextCellsTest : public ::testing::Test {
 protected:
  TextCellsTest() {
    // The size comes from the path, so a test picks it through the address: /16x12.png answers a
    // picture of 16 by 12 pixels. The path carries no query, so "/9x9.png?x" matches here too and
    // is logged as "/9x9.png".
    server.server().Get(R"(/(\d+)x(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      log(req.path);
      res.set_content(png(std::stoi(req.matches[1]), std::stoi(req.matches[2])), "image/png");
    });
    server.server().Get("/slow.png", [this](const httplib::Request& req, httplib::Response& res) {
      // The wait stands before the log entry, so a picture asked for at the same moment from the
      // other route would be logged ahead of this one. The order of the log therefore tells
      // whether somebody waited for this answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      log(req.path);
      res.set_content(png(8, 8), "image/png");
    });
    // The routes have to be in place before the first request can arrive.
    server.start();
  }
  // Stops the server before any member goes: the handlers use the mutex and the paths, which are
  // destroyed before the server itself.
  ~TextCellsTest() override { server.stop(); }

  void log(const std::string& path) {
    std::lock_guard lock(mutex);
    paths.push_back(path);
  }
  // Returns a copy made under the lock, so the caller can compare it while handlers go on
  // appending.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return paths;
  }
  std::string url(const std::string& path) { return server.url(path); }

  // Sizes the cell before a model is set, at the origin, so the frames a test reads are laid out
  // within the size it passed.
  template <class Cell>
  std::shared_ptr<Cell> cell(ui::Size size) {
    auto c = std::make_shared<Cell>();
    c->setFrame({{0, 0}, size});
    return c;
  }

  // Looks at direct subviews alone and keeps their order, so index 0 is the first line label
  // added. Views of other types, such as the picture, are skipped.
  static std::vector<std::shared_ptr<ui::RichLabel>> lines(ui::View& content) {
    std::vector<std::shared_ptr<ui::RichLabel>> out;
    for (const auto& v : content.subviews())
      if (auto label = std::dynamic_pointer_cast<ui::RichLabel>(v)) out.push_back(label);
    return out;
  }
  // Waits until every line has its text.
  bool filled(const std::vector<std::shared_ptr<ui::RichLabel>>& labels) {
    // Runs the loop while it waits, since a finished text has to come back to the main thread. A
    // label that gets no text would keep this from succeeding, so callers pass just the lines that
    // have an item behind them.
    return t.loop().waitUntil([&] {
      for (const auto& l : labels)
        if (l->attributedText().empty()) return false;
      return true;
    });
  }

  LocalHttpServer server;
  std::mutex mutex;
  std::vector<std::string> paths;
  // Declared last and so destroyed first, while the server, the mutex and the log still exist. The
  // screen has a scale of 2, which turns 30 points into 60 pixels.
  TestContext t{{}, TestContext::testSettings(), {}, 4, "375x667@2x"};
};

// Serves as delegate for three cell types at once. The number before the link tells which
// interface was called: "3:l2" is the third item's link through the three-picture delegate.
class Links : public TitleImgViewDelegate, public TitleImg2ViewDelegate, public TitleImg3ViewDelegate {
 public:
  std::vector<std::string> seen;
  void didSelectTitleImgViewItem(const std::string& link) override { seen.push_back("1:" + link); }
  void didSelectTitleImg2ViewItem(const std::string& link) override { seen.push_back("2:" + link); }
  void didSelectTitleImg3ViewItem(const std::string& link) override { seen.push_back("3:" + link); }
};

// The items have no picture address and take the links l0, l1 and so on, so a reported link gives
// away the index. One colour is written with "#" and the other without, which lets a test see that
// the two are read differently.
std::shared_ptr<TitleImgModel> titleModel(int items, std::string left = "", std::string right = "") {
  auto model = std::make_shared<TitleImgModel>();
  model->imgleft = std::move(left);
  model->imgright = std::move(right);
  model->title = "T";
  model->titlecolor = "#ff0000";
  model->subtitlecolor = "ff0000";
  for (int i = 0; i < items; ++i) model->itemModelArray.push_back({"", "l" + std::to_string(i)});
  return model;
}

TEST_F(TextCellsTest, TitleIconsShowAtTheirOwnSizeOnTheTitlesLine) {
  struct Case {
    const char* icon;
    ui::Rect left;  // the left icon once its load ended
  };
  // The icon is shrunk to fit 20 by 20 but not enlarged: 40x40 halves to 20x20, 16x12 stays, and
  // 10x30 takes the factor 2/3 and becomes 6.67 by 20. It is then centred on y = 25, so a height
  // of 12 starts at 25 - 6 = 19. Without an icon the size is zero and y is 25 itself.
  const Case cases[] = {
      {"/40x40.png", {10, 15, 20, 20}},
      {"/16x12.png", {10, 19, 16, 12}},
      {"/10x30.png", {10, 15, 20.0 / 3, 20}},
      {"", {10, 25, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    auto cell = this->cell<TitleImg2CollectionViewCell>({365, 300});
    // An empty icon must stay an empty address; passing it through url() would yield the server's
    // own address and start a load.
    cell->setModel(titleModel(2, *c.icon ? url(c.icon) : "", *c.icon ? url(c.icon) : ""));
    cell->drawNavigationView(kDesign);
    auto& p = *cell->panel();
    // Until the load ends the icon holds a 20 by 20 place at y = 10, which puts the first picture
    // at 10 + 20 + 10 = 40. Afterwards the picture follows the real icon: 45 for 40x40, 41 for
    // 16x12 and 35 with no icon.
    EXPECT_EQ(p.leftIcon->frame(), (ui::Rect{10, 10, 20, 20}));
    EXPECT_EQ(p.pictures[0]->frame().y(), 40);
    // The two icons load independently, so both flags are awaited before any frame is read. They
    // are set for an empty address as well, otherwise the last case would not get past this line.
    ASSERT_TRUE(t.loop().waitUntil([&] { return p.leftShown && p.rightShown; }));
    expectNear(p.leftIcon->frame(), c.left);
    // The right icon alike, against the cell's right edge; what hangs from
    // the left icon follows it.
    EXPECT_NEAR(p.rightIcon->frame().maxX(), 355, 1e-9);
    EXPECT_NEAR(p.rightIcon->frame().y(), c.left.y(), 1e-9);
    EXPECT_NEAR(p.title->frame().x(), p.leftIcon->frame().maxX(), 1e-9);
    EXPECT_NEAR(p.pictures[0]->frame().y(), p.leftIcon->frame().maxY() + 10, 1e-9);
    // A colour with "#" reads as black; one without as written.
    EXPECT_EQ(p.title->textColor(), ui::Color::black());
    EXPECT_EQ(p.subtitle->textColor(), ui::Color::rgb255(255, 0, 0));
  }
}

TEST_F(TextCellsTest, TitlePicturesByCountAndTheirTaps) {
  auto links = std::make_shared<Links>();
  // Two pictures wanted, one item: header and subtitle with a band between.
  auto two = cell<TitleImg2CollectionViewCell>({365, 260});
  two->setModel(titleModel(1));
  two->setDelegate(links);
  two->drawNavigationView(kDesign);
  EXPECT_TRUE(two->panel()->pictures.empty());
  EXPECT_TRUE(two->panel()->buttons.empty());
  // The side of one of two pictures: 335 / 2 = 167.5. Though no picture is made, the subtitle
  // still stands below that height, at 30 + 167.5 + 10 = 207.5.
  const double s2 = (375 - 40) / 2.0;
  expectNear(two->panel()->subtitle->frame(), {10, 30 + s2 + 10, 345, 30});

  // Three wanted, five given: the first three; the third's tap reports it.
  auto three = cell<TitleImg3CollectionViewCell>({365, 200});
  three->setModel(titleModel(5));
  three->setDelegate(links);
  three->drawNavigationView(kDesign);
  ASSERT_EQ(three->panel()->pictures.size(), 3u);
  // The side of one of three pictures: 325 / 3 = 108.33. The third starts at 30 + 216.67 = 246.67
  // and ends at 355, which leaves 10 points to the edge of the 365-point cell.
  const double s3 = (375 - 50) / 3.0;
  expectNear(three->panel()->pictures[2]->frame(), {10 * 3 + s3 * 2, 40, s3, s3});
  EXPECT_EQ(three->panel()->buttons[2]->frame(), three->panel()->pictures[2]->frame());
  EXPECT_EQ(three->panel()->pictures[2]->backgroundColor(), ui::Color::rgb255(255, 0, 0));
  // The buttons lie over everything.
  EXPECT_EQ(three->contentView()->subviews().back(), three->panel()->buttons[2]);
  three->panel()->buttons[2]->touchUpInside();

  // One picture: its area stays even without an address and reports the
  // first item.
  auto one = cell<TitleImgCollectionViewCell>({365, 250});
  one->setModel(titleModel(1));
  one->setDelegate(links);
  one->drawNavigationView(kDesign);
  ASSERT_EQ(one->panel()->pictures.size(), 1u);
  // The single picture is half as high as it is wide, 345 / 2 = 172.5, and the subtitle follows
  // without a gap at 50 + 172.5 = 222.5. Halves are exact in a double, so EXPECT_EQ is enough.
  EXPECT_EQ(one->panel()->pictures[0]->frame(), (ui::Rect{10, 50, 345, 172.5}));
  EXPECT_EQ(one->panel()->subtitle->frame().y(), 222.5);
  one->panel()->buttons[0]->touchUpInside();
  // Button 2 of the three-picture cell reports l2 and button 0 of the single one l0. The
  // two-picture cell shares this delegate but has no buttons to add an entry.
  EXPECT_EQ(links->seen, (std::vector<std::string>{"3:l2", "1:l0"}));

  // No delegate (the list page): a tap does nothing.
  auto none = cell<TitleImg3CollectionViewCell>({365, 200});
  none->setModel(titleModel(3));
  none->drawNavigationView(kDesign);
  none->panel()->buttons[0]->touchUpInside();
  EXPECT_EQ(links->seen.size(), 2u);
}

// Describes one text line with an optional picture in front. Left at their defaults, the picture
// arguments mean an empty address and a size of 0 by 0.
ListImgItemModel lineItem(std::string text, float size = 14, std::string imgleft = "", float w = 0,
                          float h = 0) {
  ListImgItemModel item;
  item.text = std::move(text);
  item.textsize = size;
  item.textcolor = "333333";
  item.imgleft = std::move(imgleft);
  item.imgleftwidth = w;
  item.imgleftheight = h;
  return item;
}

TEST_F(TextCellsTest, GoodsLinesAreBuiltFromInlinePicturesCutAndAligned) {
  // 414 × 896: the design factor is 1 but inline pictures align to 14 × 414 / 375.
  const LayoutMetrics wide{414, 1, 1};
  auto model = std::make_shared<GoodsListImgModel>();
  model->type = "goodslistimgleft_subright";
  // Two items for a cell with four lines. The first text is far too long for two rows of 234
  // points, which forces the cut; the second has no picture of its own.
  model->itemModelArray = {
      lineItem(std::string(300, 'x') + " " + std::string(300, 'y') + " " + std::string(300, 'z'), 14,
               url("/200x100.png"), 30, 15),
      lineItem("second")};
  auto goods = cell<GoodsView2CollectionViewCell>({404, 160});
  goods->setModel(model, wide);
  auto l = lines(*goods->contentView());
  ASSERT_EQ(l.size(), 4u);
  // The lines start at x = 160 and are 234 wide, so they end at 394, 10 points inside the
  // 404-point cell. The first is 40 high and holds two rows, the last is 20 high and holds one.
  EXPECT_EQ(l[0]->frame(), (ui::Rect{160, 10, 234, 40}));
  EXPECT_EQ(l[3]->frame(), (ui::Rect{160, 120, 234, 20}));
  ASSERT_TRUE(filled({l[0], l[1]}));
  const auto& first = l[0]->textLayout();
  EXPECT_EQ(first.rows().size(), 2u);  // cut after the second row
  EXPECT_TRUE(first.truncated());
  // The left picture is the first run of the text. The server sends 200 by 100 pixels, yet the run
  // takes the 30 by 15 points given in the item.
  const ui::TextAttachment& picture = l[0]->attributedText().runs()[0].attachment.value();
  ASSERT_TRUE(picture.image);
  EXPECT_EQ(picture.size, (ui::Size{30, 15}));  // at most 30 points, 60 pixels at 2x
  // 14 × 414 / 375 = 15.456. The label's own font stays at 14 because it follows the design
  // factor, which is 1 here.
  EXPECT_NEAR(picture.alignFont.pointSize, 15.46, 0.01);
  EXPECT_EQ(l[0]->font().pointSize, 14);
  EXPECT_EQ(l[0]->textColor(), ui::Color::rgb255(0x33, 0x33, 0x33));
  // The three bytes are U+FFFC, the character that stands for an inline picture in a text. One
  // comes before and one after the words even though this item names no picture. The literal is
  // split because a hex escape would run on into any hex digit that follows it.
  EXPECT_EQ(l[1]->shownText(),
            "\xEF\xBF\xBC"
            "second\xEF\xBF\xBC");
  // Missing lines stay empty; all four take the block's alignment.
  EXPECT_TRUE(l[2]->attributedText().empty());
  for (const auto& line : l) EXPECT_EQ(line->textAlignment(), ui::TextAlignment::Right);
  EXPECT_EQ(l[3]->numberOfLines(), 1);

  // Pictures on top: the item fills its height exactly; left aligned.
  model->type = "goodslistimgup_subleft";
  auto up = cell<GoodsView3CollectionViewCell>({177.5, 310});
  up->setModel(model, kDesign);
  auto u = lines(*up->contentView());
  // The picture is the first subview and spans the cell less 10 points on either side: 177.5 - 20
  // = 157.5. It ends at 170, so the lines begin at 180, and the fourth ends at the cell's height
  // of 310.
  EXPECT_EQ(up->contentView()->subviews()[0]->frame(), (ui::Rect{10, 10, 157.5, 160}));
  EXPECT_EQ(u[0]->frame(), (ui::Rect{10, 180, 157.5, 40}));
  EXPECT_EQ(u[3]->frame().maxY(), 310);
  ASSERT_TRUE(filled({u[0], u[1]}));
  for (const auto& line : u) EXPECT_EQ(line->textAlignment(), ui::TextAlignment::Left);
}

TEST_F(TextCellsTest, APiclistRowIsFourteenPointBlackOnEveryScreen) {
  auto model = std::make_shared<GoodsViewModel>();
  model->title = "Name";
  model->subtitle = "About";
  auto row = cell<GoodsViewCollectionViewCell>({320, 100});
  // A 320 by 568 screen with factors of about 0.853 and 0.852. A scaled font would come out near
  // 12 points, so 14 shows that the size is fixed.
  row->setModel(model, {320, 320.0 / 375, 568.0 / 667});
  EXPECT_EQ(row->nameLabel()->font().pointSize, 14);
  EXPECT_EQ(row->descriptionLabel()->font().pointSize, 14);
  EXPECT_EQ(row->nameLabel()->textColor(), ui::Color::black());
  EXPECT_EQ(row->descriptionLabel()->text(), "About");
  // The width does scale: 162 × 0.8533 = 138.24 is taken off the 320, which leaves 181.76.
  EXPECT_NEAR(row->nameLabel()->frame().width(), 320 - 162 * 320.0 / 375, 1e-9);
}

TEST_F(TextCellsTest, APictureListItemSidesAndTheMainPictureWaitsForItsLines) {
  struct Case {
    const char* type;
    ui::Rect picture;
    double linesX;
    ui::TextAlignment align;
  };
  // The two layouts mirror each other in a 365-point cell. With the picture on the right it starts
  // at 365 - 10 - 100 = 255 and the lines run from 10 to 245; on the left it ends at 110 and they
  // run from 120 to 355. The type's ending sets the alignment independently of the side.
  const Case cases[] = {
      {"piclistimgright_subleft", {255, 10, 100, 100}, 10, ui::TextAlignment::Left},
      {"piclistimgleft_subright", {10, 10, 100, 100}, 120, ui::TextAlignment::Right},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto model = std::make_shared<ListImgModel>();
    model->type = c.type;
    // The query gives each case a main picture address of its own, so the second case cannot be
    // met by what the first one loaded. The log keeps the path alone.
    model->imgurl = url(std::string("/9x9.png?") + c.type);
    // One line with a slow picture is enough to hold back the main picture. The fourth item is one
    // more than the cell has lines for.
    model->itemModelArray = {lineItem("one", 14, url("/slow.png"), 10, 10), lineItem("two"),
                             lineItem("three"), lineItem("four")};
    {
      // The log belongs to the fixture and outlives one round of the loop, so it is emptied under
      // the lock before this case sends its requests.
      std::lock_guard lock(mutex);
      paths.clear();
    }
    auto item = cell<ListLeftImgCollectionViewCell>({365, 130});
    item->setModel(model, kDesign);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(item->contentView()->subviews()[0]);
    EXPECT_EQ(picture->frame(), c.picture);
    auto l = lines(*item->contentView());
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]->frame(), (ui::Rect{c.linesX, 10, 235, 30}));
    EXPECT_EQ(l[2]->frame(), (ui::Rect{c.linesX, 100, 235, 20}));
    ASSERT_TRUE(filled(l));
    EXPECT_EQ(l[2]->shownText(),
              "\xEF\xBF\xBC"
              "three\xEF\xBF\xBC");  // the fourth is ignored
    for (const auto& line : l) EXPECT_EQ(line->textAlignment(), c.align);
    ASSERT_TRUE(t.loop().waitUntil([&] { return picture->image() != nullptr; }));
    // The slow route logs after its 300 ms wait. Had the main picture been requested together with
    // the lines, its path would stand first.
    EXPECT_EQ(seen(), (std::vector<std::string>{"/slow.png", "/9x9.png"}));
  }
}

TEST_F(TextCellsTest, TwoTextRowsTakeTheLeftTextsHeight) {
  auto model = std::make_shared<TwoTextModel>();
  TwoTextItemModel a, b;
  // The left text is much wider than its 355 points, so it has to be cut. The right one gets a
  // larger font to show that its size has no say in the row's height.
  a.left = lineItem(std::string(200, 'l'), 14);
  a.right = lineItem("value", 20);
  // An empty colour makes the text clear, not black.
  a.right.textcolor = "";
  b.left = lineItem("b", 16);
  model->itemModelArray = {a, b};
  auto two = cell<TwoTextCollectionViewCell>({375, 60});
  two->setModel(model, kDesign);
  const auto& rows = two->contentView()->subviews();
  ASSERT_EQ(rows.size(), 2u);
  // A row is as high as the left text's size plus 15: 14 gives 29 and 16 gives 31, together the
  // cell's 60. The right text's 20 would have made the first row 35.
  EXPECT_EQ(rows[0]->frame(), (ui::Rect{0, 0, 375, 29}));
  EXPECT_EQ(rows[1]->frame(), (ui::Rect{0, 29, 375, 31}));
  auto row = std::dynamic_pointer_cast<TwoTextItemView>(rows[0]);
  ASSERT_TRUE(filled({row->leftLabel(), row->rightLabel()}));
  EXPECT_EQ(row->leftLabel()->frame(), (ui::Rect{10, 0, 355, 29}));
  EXPECT_EQ(row->rightLabel()->frame(), row->leftLabel()->frame());  // they overlap
  EXPECT_EQ(row->leftLabel()->textLayout().rows().size(), 1u);       // cut after one row
  EXPECT_EQ(row->rightLabel()->font().pointSize, 20);
  EXPECT_EQ(row->rightLabel()->textColor(), ui::Color::clear());
  EXPECT_EQ(row->rightLabel()->textAlignment(), ui::TextAlignment::Right);
}

// A cell is configured twice while the first configuration is still waiting for its inline
// picture. The late result of the first must not add lines or change the text of the second.
TEST_F(TextCellsTest, WorkForAnEarlierConfigurationNeverReachesTheCell) {
  auto model = [&](const std::string& text) {
    auto m = std::make_shared<ListImgModel>();
    m->type = "piclistimgleft_subleft";
    m->itemModelArray = {lineItem(text, 14, url("/slow.png"), 10, 10)};
    return m;
  };
  auto item = cell<ListLeftImgCollectionViewCell>({365, 130});
  item->setModel(model("old"), kDesign);
  // Empties the cell as if it were about to be reused. Removing a view shortens the list, so the
  // loop takes the last one until none is left instead of iterating over a list that changes.
  while (!item->contentView()->subviews().empty())
    item->contentView()->subviews().back()->removeFromSuperview();
  item->setModel(model("new"), kDesign);
  auto l = lines(*item->contentView());
  ASSERT_TRUE(filled({l[0]}));
  // Both configurations request /slow.png, so two log entries mean that the old request has
  // reached the server as well. Draining the loop then lets queued results run before the lines
  // are counted.
  t.loop().waitUntil([&] { return seen().size() >= 2; });
  t.loop().runUntilIdle();
  EXPECT_EQ(lines(*item->contentView()).size(), 3u);
  EXPECT_EQ(l[0]->shownText(),
            "\xEF\xBF\xBC"
            "new\xEF\xBF\xBC");
}

}  // namespace
}  // namespace qvb::test
