/*
 * Splits each scripted request in two: sending it, and answering it when the other app's return
 * address arrives. A request passes through heldBack, which lets the scripted client handle it
 * with a blank answer, and then a waiting mark is set. The handlers check that an address belongs
 * to their app, clear the mark, read the script and tell the delegate. The app id, key or link
 * must be known first, from registration or, for QQ, from authorize. The script is read again at
 * the return, so an answer changed in between is the one used.
 */
#include "sdk/PeerReturns.h"

#include "foundation/Text.h"
#include "foundation/Url.h"

namespace qvb::sdk {

namespace {

using Result = PeerAnswer::Result;

// Sends a request through the scripted client with its answer held back:
// the answer waits for the other app's return.
template <class Send>
void heldBack(PeerScript& script, const std::string& kind, Send send) {
  PeerAnswer answer = script.answer(kind);
  // A default PeerAnswer is Nothing, the answer that keeps a request waiting.
  script.set(kind, PeerAnswer());
  send();
  // Put back so that the return handler finds it. A kind that had no answer now has an explicit
  // Nothing, which reads the same.
  script.set(kind, std::move(answer));
}

bool schemeIs(const std::string& url, const std::string& scheme) {
  // The empty check keeps an address from matching before an id is registered. Only the expected
  // scheme is lowered here, so the match relies on schemeOf giving lower case.
  return !scheme.empty() && fnd::Url::schemeOf(url) == fnd::asciiLowercase(scheme);
}

// Captures a weak pointer and locks it only when the delivery runs, so a pending answer does not
// keep its delegate alive and is dropped if the delegate has gone.
template <class Delegate, class Event>
void tell(const Deliver& deliver, const std::weak_ptr<Delegate>& delegate, Event event) {
  deliverWith(deliver, [delegate, event = std::move(event)] {
    if (auto d = delegate.lock()) event(*d);
  });
}

}  // namespace

void ReturningWeChatClient::registerApp(const std::string& appId, const std::string& universalLink) {
  {
    // The inner scope releases the lock before the scripted client is called, so no outside code
    // runs while it is held.
    std::lock_guard lock(mutex_);
    appId_ = appId;
    universalLink_ = universalLink;
  }
  scripted_->registerApp(appId, universalLink);
}

void ReturningWeChatClient::sendAuthReq(const std::string& scope, const std::string& state,
                                        std::weak_ptr<WeChatDelegate> delegate) {
  heldBack(scripted_->script(), "login", [&] { scripted_->sendAuthReq(scope, state, delegate); });
  // There is one slot for all three request types: a share sent while a login waits takes its
  // place, and the next return is answered as a share.
  waiting_ = WeChatResponse::Type::Auth;
}

void ReturningWeChatClient::sendMessage(const WeChatMessage& message,
                                        std::weak_ptr<WeChatDelegate> delegate) {
  heldBack(scripted_->script(), "share", [&] { scripted_->sendMessage(message, delegate); });
  waiting_ = WeChatResponse::Type::SendMessage;
}

void ReturningWeChatClient::launchMiniProgram(const std::string& userName, const std::string& path, int type,
                                              std::weak_ptr<WeChatDelegate> delegate) {
  heldBack(scripted_->script(), "miniProgram",
           [&] { scripted_->launchMiniProgram(userName, path, type, delegate); });
  waiting_ = WeChatResponse::Type::LaunchMiniProgram;
}

bool ReturningWeChatClient::handleOpenURL(const std::string& url, std::weak_ptr<WeChatDelegate> delegate) {
  std::string appId;
  {
    // The id is copied out under the lock, so matching and answering run without it.
    std::lock_guard lock(mutex_);
    appId = appId_;
  }
  if (!schemeIs(url, appId)) return false;
  // The address counts as handled even when answer finds no request waiting, because its scheme
  // alone shows whose it is.
  answer(delegate);
  return true;
}

bool ReturningWeChatClient::handleOpenUniversalLink(const std::string& url,
                                                    std::weak_ptr<WeChatDelegate> delegate) {
  std::string link;
  {
    std::lock_guard lock(mutex_);
    link = universalLink_;
  }
  // An empty link would be a prefix of every address, hence the first test. The search from
  // position 0 matches only at the start.
  if (link.empty() || url.rfind(link, 0) != 0) return false;
  answer(delegate);
  return true;
}

void ReturningWeChatClient::answer(const std::weak_ptr<WeChatDelegate>& delegate) {
  if (!waiting_) return;
  // Emptying the slot before answering means a repeated return gets no second answer.
  WeChatResponse::Type type = *std::exchange(waiting_, std::nullopt);
  // These names must match the kinds passed to heldBack, where the answers were put back.
  const char* kind = type == WeChatResponse::Type::Auth          ? "login"
                     : type == WeChatResponse::Type::SendMessage ? "share"
                                                                 : "miniProgram";
  PeerAnswer a = scripted_->script().answer(kind);
  if (a.result == Result::Nothing) return;
  // Success is 0, cancel -2 and failure -1; Weibo's codes below have the last two the other way
  // round.
  WeChatResponse response{
      type, a.result == Result::Success ? 0 : (a.result == Result::Cancel ? -2 : -1), {}, {}};
  if (type == WeChatResponse::Type::Auth) {
    response.code = a.text("code");
    // A scripted state wins, so a script can return one that differs from the request's.
    response.state = fnd::member(a.values, "state") ? a.text("state") : scripted_->lastState();
  }
  tell(deliver_, delegate, [response](WeChatDelegate& d) { d.onResp(response); });
}

void ReturningWeiboClient::registerApp(const std::string& appKey) {
  {
    std::lock_guard lock(mutex_);
    appKey_ = appKey;
  }
  scripted_->registerApp(appKey);
}

void ReturningWeiboClient::sendAuthorizeRequest(const std::string& redirectURI, const std::string& scope,
                                                std::weak_ptr<WeiboDelegate> delegate) {
  heldBack(scripted_->script(), "login",
           [&] { scripted_->sendAuthorizeRequest(redirectURI, scope, delegate); });
  waiting_ = WeiboResponse::Type::Authorize;
}

void ReturningWeiboClient::sendMessage(const WeiboMessage& message, std::weak_ptr<WeiboDelegate> delegate) {
  heldBack(scripted_->script(), "share", [&] { scripted_->sendMessage(message, delegate); });
  waiting_ = WeiboResponse::Type::SendMessage;
}

bool ReturningWeiboClient::handleOpenURL(const std::string& url, std::weak_ptr<WeiboDelegate> delegate) {
  std::string key;
  {
    std::lock_guard lock(mutex_);
    key = appKey_;
  }
  // The key needs its own empty check, since "wb" plus an empty key is not empty and would pass
  // schemeIs. Key "123" takes the scheme "wb123".
  if (key.empty() || !schemeIs(url, "wb" + key)) return false;
  if (!waiting_) return true;
  WeiboResponse::Type type = *std::exchange(waiting_, std::nullopt);
  PeerAnswer a = scripted_->script().answer(type == WeiboResponse::Type::Authorize ? "login" : "share");
  if (a.result == Result::Nothing) return true;
  // Cancel is -1 and failure -2 here. The three texts are empty where the script has no such
  // value.
  WeiboResponse response{type, a.result == Result::Success ? 0 : (a.result == Result::Cancel ? -1 : -2),
                         a.text("accessToken"), a.text("userID"), a.text("refreshToken")};
  tell(deliver_, delegate, [response](WeiboDelegate& d) { d.didReceiveWeiboResponse(response); });
  return true;
}

void ReturningQQClient::authorize(const std::string& appId, const std::vector<std::string>& permissions,
                                  std::weak_ptr<QQDelegate> delegate) {
  heldBack(scripted_->script(), "login", [&] { scripted_->authorize(appId, permissions, delegate); });
  appId_ = appId;
  // Kept because loginHandleOpenURL is given no delegate; a share's return brings its own.
  loginDelegate_ = delegate;
  loginWaiting_ = true;
}

void ReturningQQClient::sendMessage(const QQMessage& message, std::weak_ptr<QQDelegate> delegate) {
  heldBack(scripted_->script(), "share", [&] { scripted_->sendMessage(message, delegate); });
  // Separate from loginWaiting_, so a login and a share can wait at the same time.
  shareWaiting_ = true;
}

bool ReturningQQClient::isQQs(const std::string& url) const {
  // Before a login no id is known: any of QQ's schemes is QQ's.
  std::string scheme = fnd::Url::schemeOf(url);
  // "tencent" is 7 letters, so the size test asks for something after it: "tencent1" passes and
  // "tencent" does not. Once authorize has run with id "100", only "tencent100" passes.
  return appId_.empty() ? scheme.rfind("tencent", 0) == 0 && scheme.size() > 7
                        : schemeIs(url, "tencent" + appId_);
}

bool ReturningQQClient::loginCanHandleOpenURL(const std::string& url) {
  return isQQs(url) && fnd::UrlParts::split(url).host == "login";
}

bool ReturningQQClient::loginHandleOpenURL(const std::string& url) {
  // With no login waiting the address is refused, unlike a share's return, which is taken either
  // way.
  if (!loginWaiting_ || !loginCanHandleOpenURL(url)) return false;
  loginWaiting_ = false;
  PeerAnswer a = scripted_->script().answer("login");
  switch (a.result) {
    case Result::Nothing:
      // The return is used up although nobody is told: the waiting flag is already down.
      break;
    case Result::Success:
      // Both are stored before the delegate is told, so it can read them through accessToken() and
      // openId() in its callback. The other outcomes leave earlier values in place.
      accessToken_ = a.text("accessToken");
      openId_ = a.text("openid");
      tell(deliver_, loginDelegate_, [](QQDelegate& d) { d.tencentDidLogin(); });
      break;
    case Result::Cancel:
      tell(deliver_, loginDelegate_, [](QQDelegate& d) { d.tencentDidNotLogin(true); });
      break;
    case Result::Failure:
      // A scripted failure reaches the delegate as a network failure; tencentDidNotLogin is called
      // for a cancel alone.
      tell(deliver_, loginDelegate_, [](QQDelegate& d) { d.tencentDidNotNetWork(); });
      break;
  }
  return true;
}

bool ReturningQQClient::handleOpenURL(const std::string& url, std::weak_ptr<QQDelegate> delegate) {
  // The host "login" is left to loginHandleOpenURL, so a login's return does not use up a waiting
  // share.
  if (!isQQs(url) || fnd::UrlParts::split(url).host == "login") return false;
  if (!std::exchange(shareWaiting_, false)) return true;
  PeerAnswer a = scripted_->script().answer("share");
  if (a.result == Result::Nothing) return true;
  // Cancel and failure both give "-4", so the delegate cannot tell them apart.
  std::string result = a.result == Result::Success ? "0" : "-4";
  tell(deliver_, delegate, [result](QQDelegate& d) { d.onResp(result); });
  return true;
}

}  // namespace qvb::sdk
