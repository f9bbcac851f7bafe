#pragma once
// A set of recording fakes in place of every outside client: a test hands it
// to the app context, reads what the app asked in one call log, and fires the
// completions and delegate events itself.

#include <memory>
#include <stdexcept>

#include "sdk/Clients.h"
#include "support/sdk/CallLog.h"
#include "support/sdk/FakeAdNetworkClient.h"
#include "support/sdk/FakeChatClient.h"
#include "support/sdk/FakePushClient.h"
#include "support/sdk/FakeTextToSpeechClient.h"
#include "support/sdk/FakeUsageStatsClient.h"

namespace qvb::sdk {

// Recording fakes, all writing to `log`; reach one with fakeOf<FakeX>().
// The outside apps' scripted clients (ScriptedX) answer through `deliver`
// (empty: at once).
Clients fakeClients(const std::shared_ptr<CallLog>& log, const Deliver& deliver = {});
// What the scripted clients write to: `log`.
Record recordTo(const std::shared_ptr<CallLog>& log);

// The fake behind an interface pointer, for a test to fire its callbacks.
// Throws when the client is not that fake.
template <class Fake, class Client>
Fake& fakeOf(const std::shared_ptr<Client>& client) {
  auto* fake = dynamic_cast<Fake*>(client.get());
  if (!fake) throw std::logic_error("sdk client is not the expected fake");
  return *fake;
}

}  // namespace qvb::sdk
