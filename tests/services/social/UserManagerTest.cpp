/*
 * Checks that cookie text is handed out only to hosts that match the domain stored with it, that a
 * new setting replaces the earlier ones, and that the shared user lives no longer than its
 * context.
 */
#include <gtest/gtest.h>

#include "services/social/UserManager.h"
#include "support/TestContext.h"

using namespace qvb;

TEST(UserManager, CookieTextBelongsToTheDomainRecordedWithIt) {
  test::TestContext tc;
  auto& user = UserManager::shareInstance();
  EXPECT_EQ(&user, &UserManager::shareInstance());
  EXPECT_EQ(user.cookieString(), "");
  EXPECT_EQ(user.cookieStringForHost("example.com"), "");

  // The domain is given with a capital and asked for without, so matching ignores case; a
  // subdomain matches as well, an empty host never does.
  user.setCookieString("sid=1;", "Example.com");
  EXPECT_EQ(user.cookieString(), "sid=1;");
  EXPECT_EQ(user.cookieStringForHost("example.com"), "sid=1;");
  EXPECT_EQ(user.cookieStringForHost("m.example.com"), "sid=1;");
  EXPECT_EQ(user.cookieStringForHost("other.com"), "");
  EXPECT_EQ(user.cookieStringForHost(""), "");

  // Text set without a domain replaces the domain too: it goes nowhere.
  user.setCookieString("sid=2;");
  EXPECT_EQ(user.cookieString(), "sid=2;");
  EXPECT_EQ(user.cookieDomain(), "");
  EXPECT_EQ(user.cookieStringForHost("example.com"), "");
}

TEST(UserManager, EachContextHasItsOwnUser) {
  {
    // The first context ends with this block, so a cookie seen below could only come from a user
    // that outlived it.
    test::TestContext tc;
    UserManager::shareInstance().setCookieString("sid=1;", "example.com");
  }
  test::TestContext tc;
  EXPECT_EQ(UserManager::shareInstance().cookieString(), "");
}

TEST(UserManager, EachSiteCookieGoesOnlyToItsOwnDomain) {
  test::TestContext tc;
  auto& user = UserManager::shareInstance();
  // The leading dot of ".shop.example" does not hinder the match with "m.shop.example".
  // cookieString() joins all cookies in the order given, whatever their domain.
  user.setCookies({{"sid", "1", ".shop.example"}, {"ad", "x", "ads.example"}, {"ip", "2", "127.0.0.1"}});
  EXPECT_EQ(user.cookieString(), "sid=1;ad=x;ip=2;");
  EXPECT_EQ(user.cookieStringForHost("m.shop.example"), "sid=1;");
  EXPECT_EQ(user.cookieStringForHost("ads.example"), "ad=x;");
  EXPECT_EQ(user.cookieStringForHost("127.0.0.1"), "ip=2;");
  EXPECT_EQ(user.cookieStringForHost("evil.example"), "");
  // Text with one domain replaces them all.
  user.setCookieString("t=3;", "other.example");
  EXPECT_EQ(user.cookieStringForHost("shop.example"), "");
  EXPECT_EQ(user.cookieStringForHost("other.example"), "t=3;");
}
