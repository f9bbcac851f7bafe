// The shared URL cache: responses by address, compared in the parser's form.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/UrlCache.h"

namespace qvb::test {
namespace {

TEST(UrlCache, AnAddressIsFoundAsTheEngineWritesItWithoutItsFragment) {
  fnd::UrlCache cache;
  cache.storeCachedResponse("HTTPS://Logo.Example/static/logo.png#top", {"image/png", 4, "", "\x89PNG"});
  for (const char* asked :
       {"https://logo.example/static/logo.png", "https://logo.example/static/logo.png#x"}) {
    auto hit = cache.cachedResponseForUrl(asked);
    ASSERT_TRUE(hit) << asked;
    EXPECT_EQ(hit->mimeType, "image/png");
    EXPECT_EQ(hit->expectedContentLength, 4);
    EXPECT_EQ(hit->data, "\x89PNG");
  }
  EXPECT_TRUE(cache.cachedResponseForUrl("https://logo.example:443/static/logo.png"));
  EXPECT_FALSE(cache.cachedResponseForUrl("https://logo.example/static/logo.png?v=2"));
  // A text that is no address is kept as it stands.
  cache.storeCachedResponse("not an address", {"text/plain", 1, "utf-8", "x"});
  EXPECT_TRUE(cache.cachedResponseForUrl("not an address"));
  EXPECT_EQ(cache.urls().size(), 2u);

  cache.removeCachedResponseForUrl("https://logo.example/static/logo.png");
  EXPECT_FALSE(cache.cachedResponseForUrl("https://logo.example/static/logo.png"));
  cache.removeAllCachedResponses();
  EXPECT_TRUE(cache.urls().empty());
}

TEST(UrlCache, ObserversHearEachChangeAndStoresFromManyThreadsAllLand) {
  fnd::UrlCache cache;
  std::atomic<int> heard = 0;
  int id = cache.addObserver([&] { ++heard; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < 50; ++i) {
        std::string url = "http://h/" + std::to_string(t) + "/" + std::to_string(i);
        cache.storeCachedResponse(url, {"text/plain", 1, "", "x"});
        EXPECT_TRUE(cache.cachedResponseForUrl(url));
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(cache.urls().size(), 200u);
  EXPECT_EQ(heard, 200);
  cache.removeObserver(id);
  cache.removeAllCachedResponses();
  EXPECT_EQ(heard, 200);
}

}  // namespace
}  // namespace qvb::test
