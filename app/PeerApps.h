#pragma once
// The outside apps of --fakes "peers" as the real ones behave: a login or a
// share leaves for the other app, and its answer comes back only when that
// app opens the app's return address (its app id's scheme) through the
// platform, down the open-URL chain. The answers are the file's; an answer
// of "nothing" never comes back. Main thread, but for registration.

#include <functional>
#include <memory>
#include <string>

#include "sdk/PeerReturns.h"

namespace qvb::app {

// Hands the platform a return address on a later turn of the main loop.
using ComeBack = std::function<void(std::string url)>;

std::shared_ptr<sdk::WeChatClient> returningWeChat(std::shared_ptr<sdk::ScriptedWeChatClient> scripted,
                                                   sdk::Deliver deliver, ComeBack comeBack);
std::shared_ptr<sdk::WeiboClient> returningWeibo(std::shared_ptr<sdk::ScriptedWeiboClient> scripted,
                                                 sdk::Deliver deliver, ComeBack comeBack);
// `appId` gives QQ's id for a share made before any login.
std::shared_ptr<sdk::QQClient> returningQQ(std::shared_ptr<sdk::ScriptedQQClient> scripted,
                                           sdk::Deliver deliver, ComeBack comeBack,
                                           std::function<std::string()> appId);

}  // namespace qvb::app
