// https to 127.0.0.1: the client trusts the authority the setting names and
// nothing else, so a server of another authority fails as a secure
// connection would on the phone.

#include <gtest/gtest.h>

#include <optional>

#include "foundation/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/TestCertificates.h"
#include "support/TestContext.h"

using namespace qvb;
using namespace qvb::fnd;

namespace {

HttpResult get(test::TestContext& tc, const std::string& url) {
  std::optional<HttpResult> got;
  HttpRequest rq;
  rq.url = url;
  tc.ctx().httpClient().send(rq, [&](auto, const HttpResult& r) { got = r; });
  EXPECT_TRUE(tc.loop().waitUntil([&] { return got.has_value(); }, 15));
  return got.value_or(HttpResult{});
}

TEST(HttpClientTls, TrustsTheAuthorityOfTheSettingAndNoOther) {
  using Tls = test::LocalHttpServer::Tls;
  test::LocalHttpServer trusted(Tls::Trusted), untrusted(Tls::Untrusted);
  for (auto* server : {&trusted, &untrusted}) {
    server->server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secret", "text/plain");
    });
    server->start();
  }
  ASSERT_EQ(trusted.url().substr(0, 8), "https://");

  test::TestContext tc;
  ASSERT_EQ(tc.ctx().httpClient().trustedCaFile(), test::testCaFile().string());
  HttpResult ok = get(tc, trusted.url());
  ASSERT_TRUE(ok.ok()) << ok.error->message;
  EXPECT_EQ(ok.response->body, "secret");

  HttpResult refused = get(tc, untrusted.url());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->code, UrlError::SecureConnectionFailed);

  // The system's store knows nothing of the test authority.
  Settings system = test::TestContext::testSettings();
  system.trustedCa = "";
  test::TestContext plain({}, system);
  HttpResult unknown = get(plain, trusted.url());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error->code, UrlError::SecureConnectionFailed);
}

}  // namespace
