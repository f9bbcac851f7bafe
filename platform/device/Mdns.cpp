/*
 * Sends one PTR query through the system resolver library and reads names out of the raw reply.
 * The caller passes the bytes from mdnsQueryPtr to mdnsPtrLabels; the two share no state. The
 * resolver state is local to the call, so the settings below do not touch the rest of the process.
 */
#include "device/Mdns.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace qvb::dev {

std::optional<std::vector<std::uint8_t>> mdnsQueryPtr(const std::string& ipv4, std::uint16_t port,
                                                      const std::string& name, double timeoutSeconds,
                                                      std::string* error) {
  in_addr address{};
  if (inet_pton(AF_INET, ipv4.c_str(), &address) != 1) {
    if (error) *error = "res_search(): bad name server address";
    return std::nullopt;
  }
  struct __res_state state;
  std::memset(&state, 0, sizeof state);
  if (res_ninit(&state) != 0) {
    if (error) *error = "res_ninit(): failed";
    return std::nullopt;
  }
  // res_ninit has filled in the system's name servers; this leaves a single entry, overwritten
  // with the given address and port.
  state.nscount = 1;
  state.nsaddr_list[0].sin_family = AF_INET;
  state.nsaddr_list[0].sin_addr = address;
  state.nsaddr_list[0].sin_port = htons(port);
  // One attempt: a retry cycle would hold the caller for seconds.
  state.retry = 1;
  // The resolver counts whole seconds, and at least 1 is asked for: 0.3 rounds to 0 and becomes 1,
  // 2.5 becomes 3.
  state.retrans = std::max(1, static_cast<int>(std::lround(timeoutSeconds)));
  state.options &= ~static_cast<unsigned long>(RES_DNSRCH | RES_DEFNAMES | RES_USE_EDNS0);
  std::vector<std::uint8_t> reply(512);
  int length =
      res_nquery(&state, name.c_str(), ns_c_in, ns_t_ptr, reply.data(), static_cast<int>(reply.size()));
  // The error code lives in the state, so it is copied before the state is closed.
  int err = state.res_h_errno;
  res_nclose(&state);
  if (length < 0) {
    if (error) *error = std::string("res_search(): ") + hstrerror(err);
    return std::nullopt;
  }
  // The length can exceed the buffer when a reply was cut; without the minimum, resize would
  // append zero bytes that never arrived. A length of 700 leaves 512.
  reply.resize(std::min(reply.size(), static_cast<std::size_t>(length)));
  return reply;
}

std::optional<std::vector<std::string>> mdnsPtrLabels(const std::vector<std::uint8_t>& reply,
                                                      const std::string& owner, std::string* error) {
  ns_msg message;
  if (ns_initparse(reply.data(), static_cast<int>(reply.size()), &message) != 0) {
    if (error) *error = std::string("ns_initparse(): ") + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> labels;
  int count = ns_msg_count(message, ns_s_an);
  for (int i = 0; i < count; ++i) {
    ns_rr record;
    // A record that cannot be parsed ends the walk, but labels found before it are still returned.
    if (ns_parserr(&message, ns_s_an, i, &record) != 0) break;
    if (ns_rr_class(record) != ns_c_in || ns_rr_type(record) != ns_t_ptr) continue;
    // The match is exact: `owner` needs the same case as in the reply and no trailing dot.
    if (std::strcmp(ns_rr_name(record), owner.c_str()) != 0) continue;
    const unsigned char* data = ns_rr_rdata(record);
    std::size_t size = ns_rr_rdlen(record);
    if (size == 0) continue;
    // The first label: its length byte, then that many bytes, all inside
    // the record; a label running past it is not read.
    std::size_t label = data[0];
    // 0 is the root name, and values from 64 up are no plain label length; compression pointers
    // fall there. In a record of 6 bytes a label of 5 just fits and one of 6 is skipped.
    if (label == 0 || label >= 64 || 1 + label > size) continue;
    labels.emplace_back(reinterpret_cast<const char*>(data + 1), label);
  }
  return labels;
}

}  // namespace qvb::dev
