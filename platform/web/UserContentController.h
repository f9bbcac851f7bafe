#pragma once
// The scripts a web view injects into its pages and the handlers that
// receive what pages post. One controller belongs to one configuration; a web
// view built from it follows later changes too.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "web/WebTypes.h"

namespace qvb::web {

enum class UserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct UserScript {
  std::string source;
  UserScriptInjectionTime injectionTime = UserScriptInjectionTime::AtDocumentEnd;
  bool forMainFrameOnly = false;
};

// Called on the main thread for each message posted to its name. The
// controller owns the handler (and what it captures) until it is removed.
using ScriptMessageHandler = std::function<void(const ScriptMessage&)>;

class UserContentController {
 public:
  // Scripts run in the order added, in every new document.
  void addUserScript(UserScript script);
  void removeAllUserScripts();
  const std::vector<UserScript>& userScripts() const { return scripts_; }

  // Makes `window.webkit.messageHandlers.<name>` exist in the pages of web
  // views built from now on. A name may hold one handler: adding a name that
  // is taken, or an empty name or handler, changes nothing and returns false.
  bool addScriptMessageHandler(ScriptMessageHandler handler, const std::string& name);
  void removeScriptMessageHandler(const std::string& name);
  void removeAllScriptMessageHandlers();
  bool hasScriptMessageHandler(const std::string& name) const { return handlers_.count(name) > 0; }
  // Registered names in the order added.
  const std::vector<std::string>& scriptMessageHandlerNames() const { return names_; }

  // Delivers a message to the handler of its name; false (and nothing
  // called) when there is none. For the web views, not for the system.
  bool deliver(const ScriptMessage& message) const;

  // Web views listen so they can follow changes; the returned id removes.
  using ChangeListener = std::function<void()>;
  int addChangeListener(ChangeListener listener);
  void removeChangeListener(int id);

 private:
  void changed();

  std::vector<UserScript> scripts_;
  std::map<std::string, ScriptMessageHandler> handlers_;
  std::vector<std::string> names_;
  std::map<int, ChangeListener> listeners_;
  int nextListener_ = 1;
};

}  // namespace qvb::web
