/*
 * Two clients for the Apple ID request that show no sheet. One logs the request and fails with the
 * unknown error; the other records it and replays what its script answers for "signIn". Both write
 * the request through AppleSignInCalls, so log and record have the same form, and both answer
 * through deliverWith, which decides when the delegate is called. The delegate is held weakly
 * until then, so an answer to one that has gone is dropped.
 */
#include "sdk/AppleSignInClient.h"

namespace qvb::sdk {

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // The comma depends on the text so far: {"email", "name"} gives "email,name", and an empty list
  // gives an empty text.
  for (const auto& w : words) text += (text.empty() ? "" : ",") + w;
  return text;
}

void tellError(const Deliver& deliver, const std::weak_ptr<AppleSignInDelegate>& delegate, long code) {
  deliverWith(deliver, [delegate, code] {
    if (auto d = delegate.lock()) d->didCompleteWithError(code);
  });
}

}  // namespace

Call AppleSignInCalls::performRequest(const std::vector<std::string>& scopes) {
  return Call("apple", "signIn").arg("scopes", joined(scopes));
}

void StandInAppleSignInClient::performRequest(const std::vector<std::string>& scopes,
                                              std::weak_ptr<AppleSignInDelegate> delegate) {
  announce(AppleSignInCalls::performRequest(scopes), "failed; no Apple ID");
  tellError(deliver_, delegate, kErrorUnknown);
}

const std::vector<std::string>& ScriptedAppleSignInClient::kinds() {
  static const std::vector<std::string> names{"signIn"};
  return names;
}

void ScriptedAppleSignInClient::performRequest(const std::vector<std::string>& scopes,
                                               std::weak_ptr<AppleSignInDelegate> delegate) {
  record_(AppleSignInCalls::performRequest(scopes));
  PeerAnswer a = script_.answer("signIn");
  switch (a.result) {
    case PeerAnswer::Result::Nothing:
      // The delegate is not called at all, so a caller waiting for an answer keeps waiting.
      return;
    case PeerAnswer::Result::Cancel:
      tellError(deliver_, delegate, kErrorCanceled);
      return;
    case PeerAnswer::Result::Failure: {
      const fnd::Value* code = fnd::member(a.values, "code");
      // A code that is absent or not a number falls back to 1000.
      tellError(deliver_, delegate, code && code->is_number() ? code->get<long>() : kErrorUnknown);
      return;
    }
    case PeerAnswer::Result::Success: {
      AppleCredential credential;
      std::string kind = a.text("credential");
      // Any text but these two counts as an Apple ID.
      credential.kind = kind == "password" ? AppleCredential::Kind::Password
                        : kind == "other"  ? AppleCredential::Kind::Other
                                           : AppleCredential::Kind::AppleId;
      credential.user = a.text("user");
      std::string token = a.text("identityToken");
      credential.identityToken.assign(token.begin(), token.end());
      // The credential is captured by copy because the answer may run after this function has
      // returned.
      deliverWith(deliver_, [delegate, credential] {
        if (auto d = delegate.lock()) d->didCompleteWithAuthorization(credential);
      });
      return;
    }
  }
}

}  // namespace qvb::sdk
