#pragma once
// What the outside apps' clients do with the addresses their apps hand back
// (returns from a login, share or payment, universal links). A client that
// takes such addresses implements the matching interface beside its own;
// one that does not (the stand-ins: no such app is here) takes none.
// Main thread.

#include <memory>
#include <string>

#include "sdk/QQClient.h"
#include "sdk/WeChatClient.h"
#include "sdk/WeiboClient.h"

namespace qvb::sdk {

class WeChatURLHandling {
 public:
  virtual ~WeChatURLHandling() = default;
  // True when the address was WeChat's; its answer then goes to `delegate`.
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<WeChatDelegate> delegate) = 0;
  virtual bool handleOpenUniversalLink(const std::string& url, std::weak_ptr<WeChatDelegate> delegate) = 0;
};

class WeiboURLHandling {
 public:
  virtual ~WeiboURLHandling() = default;
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<WeiboDelegate> delegate) = 0;
};

class QQURLHandling {
 public:
  virtual ~QQURLHandling() = default;
  // The login object's: whether it took the address, whether it knows it,
  // and the same for universal links.
  virtual bool loginHandleOpenURL(const std::string& url) = 0;
  virtual bool loginCanHandleOpenURL(const std::string& url) = 0;
  virtual bool loginCanHandleUniversalLink(const std::string& url) = 0;
  virtual bool loginHandleUniversalLink(const std::string& url) = 0;
  // The API object's; its answer goes to `delegate`.
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<QQDelegate> delegate) = 0;
};

// The client's handling of returned addresses, or none.
template <class Handling, class Client>
Handling* urlHandling(const std::shared_ptr<Client>& client) {
  return dynamic_cast<Handling*>(client.get());
}

}  // namespace qvb::sdk
