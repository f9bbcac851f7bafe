/*
 * Checks how links are matched to native pages and to bottom tabs. The patterns come from the
 * configuration dictionary that AppDelegate holds: readPrimitive copies them into the router's
 * list, while classOfPrimitiveWithLink yields a class name without that call. Tab lookup works on
 * the items of a BottomItemsHolder instead. Router and AppDelegate are shared instances, so the
 * fixture sets up a TestContext before a test configures them.
 */
#include <gtest/gtest.h>

#include "launch/AppDelegate.h"
#include "shell/PrimitiveTool.h"
#include "shell/StringCategories.h"
#include "support/TestContext.h"

using qvb::AppDelegate;
using qvb::BottomItemsHolder;
using qvb::ButtonDataModel;
using qvb::PrimitiveTool;
using qvb::fnd::Value;

namespace {

// A stand-alone tab bar that holds nothing but addresses, so tab lookup can be tested without real
// views.
class Tabs : public BottomItemsHolder {
 public:
  explicit Tabs(std::vector<std::string> urls) {
    for (auto& u : urls) {
      ButtonDataModel item;
      item.btn_url = std::move(u);
      items_.push_back(std::move(item));
    }
  }
  const std::vector<ButtonDataModel>& bottomItems() const override { return items_; }

 private:
  std::vector<ButtonDataModel> items_;
};

class Router : public ::testing::Test {
 protected:
  void configure(Value dic) { AppDelegate::shared().setPlistDic(std::move(dic)); }
  PrimitiveTool& router() { return PrimitiveTool::shareInstance(); }

  qvb::test::TestContext tc;
};

}  // namespace

TEST_F(Router, ReadPrimitiveKeepsOrderAndNormalises) {
  configure({{"nativeLinkageMatchUrl", "http://a.com/cat/"},
             {"nativeMemberMatchUrl", "http://a.com/me"},
             {"nativeListMatchUrl", ""},
             {"nativeMainMatchUrl", "http://a.com/home*/"},
             {"other", "x"}});
  AppDelegate::shared().readPrimitive();
  EXPECT_EQ(router().primitiveMuArray(),
            (std::vector<std::string>{"http://a.com/home*", "http://a.com/me", "http://a.com/cat"}));
  EXPECT_EQ(&router(), &PrimitiveTool::shareInstance());
}

TEST_F(Router, ReadPrimitiveWithoutConfigurationAddsNothing) {
  AppDelegate::shared().readPrimitive();
  EXPECT_TRUE(router().primitiveMuArray().empty());
  EXPECT_EQ(router().classOfPrimitiveWithLink("http://a.com/"), std::nullopt);
}

TEST_F(Router, StringInterceptLinkRemovesOneTrailingSlash) {
  // An empty link gives no value rather than an empty string. Of two trailing slashes one stays.
  EXPECT_EQ(router().stringInterceptLink(""), std::nullopt);
  EXPECT_EQ(router().stringInterceptLink("http://a.com//"), "http://a.com/");
  EXPECT_EQ(router().stringInterceptLink("http://a.com/"), "http://a.com");
  EXPECT_EQ(router().stringInterceptLink("http://a.com/x?y"), "http://a.com/x?y");
}

TEST_F(Router, ClassOfLink) {
  // The home pattern has no "*" and is compared as plain text, while the other three are regular
  // expressions. The home pattern's own trailing slash is cut as well, which is why the link
  // without one matches.
  configure({{"nativeMainMatchUrl", "http://shop.com/index/"},
             {"nativeListMatchUrl", "shop.com/goods/list*"},
             {"nativeMemberMatchUrl", "shop.com/.*member"},
             {"nativeLinkageMatchUrl", "http://shop.com/cat*"}});
  struct Case {
    const char* link;
    std::optional<std::string> cls;
  };
  const Case cases[] = {
      // Literal patterns compare exactly, after one trailing "/" is gone.
      {"http://shop.com/index", "MainViewController"},
      {"http://shop.com/index/", "MainViewController"},
      {"http://shop.com/INDEX", std::nullopt},
      {"http://shop.com/index?x=1", std::nullopt},
      // Patterns with "*" are searched anywhere, case-blind.
      {"https://m.SHOP.com/Goods/List?id=3", "ListViewController"},
      {"http://shop.com/goods/lis", "ListViewController"},   // "t*" also matches no "t"
      {"http://shopXcom/goods/list", "ListViewController"},  // "." is any character
      {"http://shop.com/u/7/member/", "PersonViewController"},
      // The home page wins over the list page, the list over the member page.
      {"http://shop.com/goods/list/member", "ListViewController"},
      // The classification pattern is never a class.
      {"http://shop.com/cat/1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(router().classOfPrimitiveWithLink(c.link), c.cls) << c.link;
}

TEST_F(Router, HomeWinsWhenSeveralPatternsMatch) {
  // All three patterns match the link, so the result shows the order of preference and not which
  // pattern fits best.
  configure({{"nativeMainMatchUrl", "a.com/x*"},
             {"nativeListMatchUrl", "a.com/x*"},
             {"nativeMemberMatchUrl", "a.com*"}});
  EXPECT_EQ(router().classOfPrimitiveWithLink("http://a.com/x"), "MainViewController");
}

TEST_F(Router, LinkageIsListedButNotClassed) {
  configure({{"nativeLinkageMatchUrl", "http://shop.com/cat*"}});
  AppDelegate::shared().readPrimitive();
  ASSERT_EQ(router().primitiveMuArray(), std::vector<std::string>{"http://shop.com/cat*"});
  // Proves that the linkage pattern does match this link, so the missing class below comes from
  // the pattern's role and not from a failed match.
  EXPECT_TRUE(qvb::getRegExpressResult("http://shop.com/cat/2", router().primitiveMuArray()[0]));
  EXPECT_EQ(router().classOfPrimitiveWithLink("http://shop.com/cat/2"), std::nullopt);
}

// The unclosed bracket makes the home pattern an invalid expression. It has to count as no match
// without stopping the search, because the list pattern is tried after it.
TEST_F(Router, InvalidPatternNeverMatches) {
  configure({{"nativeMainMatchUrl", "http://a.com/(*"}, {"nativeListMatchUrl", "http://a.com/*"}});
  EXPECT_EQ(router().classOfPrimitiveWithLink("http://a.com/(x"), "ListViewController");
}

TEST_F(Router, TabIndexOfLink) {
  // The repeated address shows that the first tab wins, index 1 and not 3. The empty item shows
  // that an empty link does not match an empty address.
  Tabs tabs({"http://a.com/home", "http://a.com/list", "", "http://a.com/list"});
  struct Case {
    const char* link;
    int index;
  };
  // 999 is the result when no tab fits. One trailing slash is forgiven: "home//" becomes "home/",
  // which still differs from "home". Case counts here.
  const Case cases[] = {
      {"http://a.com/home", 0},
      {"http://a.com/home/", 0},
      {"http://a.com/list", 1},
      {"http://a.com/HOME", 999},
      {"http://a.com/home//", 999},
      {"http://a.com/other", 999},
      {"", 999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(router().numOfPrimitiveWithLink(c.link, &tabs, ""), c.index) << c.link;

  // A missing holder and a holder without items both give the same 999.
  EXPECT_EQ(router().numOfPrimitiveWithLink("http://a.com/home", nullptr, ""), 999);
  Tabs none({});
  EXPECT_EQ(router().numOfPrimitiveWithLink("http://a.com/home", &none, ""), 999);
  EXPECT_EQ(router().returnClassNumWithClass("", &tabs, "http://a.com/list"), 1);
}
