#pragma once
// Addresses that other apps hand the app to open (deep links, web-payment
// returns). Any app may send one, so each is read here, once: only an http
// or https address on one of the customer's own hosts opens inside the app,
// where pages get the bridge; another http(s) host goes to the system
// browser; anything else is refused. What opens is the parsed address, its
// escapes kept as they came. Main thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvb {

struct IncomingAddress {
  enum class Kind {
    Empty,     // nothing to open
    Customer,  // opens in the app
    Outside,   // opens in the system browser
    Refused,
  };
  Kind kind = Kind::Empty;
  // The parsed address (Customer and Outside).
  std::string address;
  // Why it was refused.
  std::string reason;

  static IncomingAddress read(std::string_view text);
};

// The hosts of "MainUrl" and of every "Tabbar" entry's "btn_url", in lower
// case.
std::vector<std::string> customerHosts();

// Acts on `text` for `who` (a log line names it): a customer address goes to
// `openInApp`, another http(s) one to the system browser; a refusal is
// logged.
void openIncomingAddress(std::string_view text, std::string_view who,
                         const std::function<void(const std::string& address)>& openInApp);

}  // namespace qvb
