#pragma once
// A URL protocol class for tests: it takes the requests its routes name
// (and `declines` does not refuse), rewrites them to their canonical form,
// and answers, a turn of the run loop later as a real one would, with a
// body or a failure. It records what it was asked.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "web/UrlProtocol.h"

namespace qvb::test {

struct TestProtocolState {
  std::vector<web::ResourceRoute> routes;
  std::string mimeType = "text/plain";
  std::string body = "from the protocol";
  // Set: the load fails with it.
  std::optional<web::Error> failure;
  // A query the canonical request gets ("" for none).
  std::string canonicalQuery;
  std::function<bool(const web::Request&)> declines;

  // What it was asked.
  std::vector<std::string> asked;    // canInitWithRequest
  std::vector<std::string> started;  // the canonical requests loaded
  int stopped = 0;
};

class TestProtocol final : public web::UrlProtocol {
 public:
  TestProtocol(web::Request request, std::weak_ptr<web::UrlProtocolClient> client,
               std::shared_ptr<TestProtocolState> state, fnd::RunLoop& loop)
      : UrlProtocol(std::move(request), std::move(client)), state_(std::move(state)), loop_(loop) {}

  void startLoading() override {
    state_->started.push_back(request().url);
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive] {
      if (alive.expired() || stopped_) return;
      auto c = client();
      if (!c) return;
      if (state_->failure) {
        c->didFailWithError(*this, *state_->failure);
        return;
      }
      web::Response response;
      response.url = request().url;
      response.statusCode = 200;
      response.mimeType = state_->mimeType;
      c->didReceiveResponse(*this, response, web::UrlCacheStoragePolicy::Allowed);
      // Two pieces: the client joins them.
      std::size_t half = state_->body.size() / 2;
      c->didLoadData(*this, state_->body.substr(0, half));
      c->didLoadData(*this, state_->body.substr(half));
      c->didFinishLoading(*this);
    });
  }
  void stopLoading() override {
    stopped_ = true;
    ++state_->stopped;
  }

  static web::UrlProtocolClass makeClass(std::string name, std::shared_ptr<TestProtocolState> state,
                                         fnd::RunLoop& loop) {
    web::UrlProtocolClass c;
    c.name = std::move(name);
    c.canInitWithRequest = [state](const web::Request& r) {
      state->asked.push_back(r.url);
      return !(state->declines && state->declines(r));
    };
    c.canonicalRequestForRequest = [state](const web::Request& r) {
      web::Request canonical = r;
      if (!state->canonicalQuery.empty()) canonical.url += "?" + state->canonicalQuery;
      return canonical;
    };
    c.make = [state, &loop](const web::Request& r, std::weak_ptr<web::UrlProtocolClient> client) {
      return std::make_shared<TestProtocol>(r, std::move(client), state, loop);
    };
    c.routes = [state] { return state->routes; };
    return c;
  }

 private:
  std::shared_ptr<TestProtocolState> state_;
  fnd::RunLoop& loop_;
  bool stopped_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qvb::test
