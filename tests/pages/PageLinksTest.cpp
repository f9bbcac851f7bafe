// One table of addresses through every way a native page is handed one: a
// home item, a list item, a member row, a category of the classification
// page, and each page's scan. Every entry point takes the same address check
// and logs no query or fragment.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HomePageFixture.h"
#include "NativePageFixture.h"
#include "pages/ClassificationListViewController.h"
#include "pages/ListViewController.h"
#include "pages/NativePageHost.h"
#include "pages/PersonViewController.h"

namespace qvb::test {
namespace {

using fnd::Value;

struct Link {
  const char* text;
  bool opens;  // as a link; a scan opens http(s) only
  bool scanOpens;
};

const Link kLinks[] = {
    {"http://shop.example/a?token=s3cret", true, true},
    {"https://shop.example/b#token=s3cret", true, true},
    {"tel:10086", true, false},
    {"file:///etc/passwd", false, false},
    {"javascript:alert('s3cret')", false, false},
    {"data:text/html,s3cret", false, false},
    {"", false, false},
    {"not a url", false, false},
};

NativePageHost& host() { return AppContext::current().shared<NativePageHost>(); }

// What a page did with one address: the web pages it pushed, whether it
// logged a refusal, and whether the secret reached the log.
struct Seen {
  std::vector<std::string> webPages;
  bool refused = false;
  bool leaked = false;
};

void watchWebPages(std::vector<std::string>& into) {
  host().webPage = [&into](const std::string& link, const ui::Color&, std::optional<ui::Color>) {
    into.push_back(link);
    return std::make_shared<ui::ViewController>();
  };
}

template <class F>
void expectLike(const Link& c, const Seen& seen, bool opens, const F& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(seen.webPages, opens ? std::vector<std::string>{c.text} : std::vector<std::string>{});
  EXPECT_EQ(seen.refused, !c.opens && *c.text);
  EXPECT_FALSE(seen.leaked);
}

// What the log and the trace kept of the address `who` was handed.
template <class Fixture>
void look(Fixture& f, const std::string& who, Seen& seen) {
  seen.refused = f.log.contains(who + ": refused the address");
  seen.leaked = f.log.contains("s3cret") || f.traces.contains("s3cret");
}

template <class Fixture, class Page>
Seen tap(Fixture& f, Page& page, bool settled, const std::string& who, const ui::IndexPath& at) {
  EXPECT_TRUE(settled);
  Seen seen;
  watchWebPages(seen.webPages);
  page.collectionView()->testSelectItem(at);
  look(f, who, seen);
  return seen;
}

Seen homeItem(const Link& c) {
  HomePageFixture f;
  f.reply(
      Value{{"all_data", {{{"type", "piclist"}, {"list", {{{"title", "g"}, {"link", c.text}}}}}}}}.dump());
  auto& page = f.open();
  return tap(f, page, f.settle(), "MainViewController", {0, 0});
}

Seen listItem(const Link& c) {
  NativePageFixture<ListViewController> f(
      Value{{"nativeListApiUrl", "http://127.0.0.1:{port}/list"}, {"nativeListApiParam", "p"}});
  f.reply(
      "/list&p=1",
      Value{{"all_data", {{"type", "goodslistimgleft_subright"}, {"list", {{{"link", c.text}}}}}}}.dump());
  auto& page = f.open();
  return tap(f, page, f.settle("ListViewController: applied"), "ListViewController", {0, 0});
}

Seen memberRow(const Link& c) {
  NativePageFixture<PersonViewController> f(
      Value{{"nativeMemberApiUrl", "http://127.0.0.1:{port}/member?uid=1"}, {"nativeMemberViewType", "1"}});
  f.reply("/member?uid=1&complex=1",
          Value{{"all_data", {{"islogin", 1}, {"list", {{{"title", "a"}, {"link", c.text}}}}}}}.dump());
  auto& page = f.open();
  // Row 0 is the header.
  return tap(f, page, f.settle("PersonViewController: applied"), "PersonViewController", {0, 1});
}

// A category's address is fetched, not pushed: what it asks stands for
// what it opens.
Seen category(const Link& c) {
  NativePageFixture<ClassificationListViewController> f(
      Value{{"nativeLinkageApiUrl", "http://127.0.0.1:{port}/cats"}, {"nativeLinkageApiParam", "p"}});
  f.reply("/cats", Value{{"list", {{{"name", "A"}, {"link", c.text}}}}}.dump());
  f.open();
  Seen seen;
  host().getForUrl = [&seen](const std::string& url, const std::function<void(const Value&)>&,
                             const std::function<void()>&) {
    // The column's footer may ask the same address again.
    const std::string asked = url.substr(0, url.rfind("&p="));
    if (seen.webPages.empty() || seen.webPages.back() != asked) seen.webPages.push_back(asked);
  };
  EXPECT_TRUE(f.settle("BHCategoryLeftTabelView: applied reply"));
  look(f, "BHCategoryRightCollectionView", seen);
  return seen;
}

TEST(PageLinks, OneAddressCheckThroughEveryEntryPoint) {
  for (const Link& c : kLinks) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    expectLike(c, homeItem(c), c.opens, "home item");
    expectLike(c, listItem(c), c.opens, "list item");
    expectLike(c, memberRow(c), c.opens, "member row");
    expectLike(c, category(c), c.opens, "category");
  }
}

// A scan opens only what parses as http(s); the rest is shown as text.
template <class Fixture>
void scanEach(Fixture& f) {
  auto& page = f.open();
  for (const Link& c : kLinks) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::vector<std::string> webPages;
    watchWebPages(webPages);
    f.traces.clear();
    f.log.clear();
    page.QRCodeScanFinishiResult(c.text, "");
    EXPECT_EQ(webPages, c.scanOpens ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    EXPECT_EQ(f.traces.contains("alert \"\" \"" + std::string(c.text) + "\" [确定]"), !c.scanOpens);
    EXPECT_FALSE(f.log.contains("s3cret"));
    if (auto shown = f.nav->presentedViewController()) shown->dismissViewControllerAnimated(false);
    while (f.nav->viewControllers().size() > 1) f.nav->popViewControllerAnimated(false);
  }
}

TEST(PageLinks, ScansOnEveryPageOpenOnlyWebAddresses) {
  {
    SCOPED_TRACE("home");
    HomePageFixture f;
    scanEach(f);
  }
  {
    SCOPED_TRACE("list");
    NativePageFixture<ListViewController> f;
    scanEach(f);
  }
  {
    SCOPED_TRACE("member");
    NativePageFixture<PersonViewController> f;
    scanEach(f);
  }
  {
    SCOPED_TRACE("classification");
    NativePageFixture<ClassificationListViewController> f;
    scanEach(f);
  }
}

}  // namespace
}  // namespace qvb::test
