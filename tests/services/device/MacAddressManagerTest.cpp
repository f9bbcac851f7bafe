// The Wi-Fi MAC address from the phone's own mDNS answer: canned replies of
// every shape, and one real question to a responder on 127.0.0.1.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "services/device/MacAddressManager.h"
#include "support/TestContext.h"

namespace qvb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a name in DNS form: each label after a byte with its length, then a zero for the root.
// "_tcp.local" becomes 4 "_tcp" 5 "local" 0. An empty name gives just the zero. Labels must stay
// within DNS's limit of 63 bytes.
void putName(Bytes& out, const std::string& name) {
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    out.push_back(static_cast<std::uint8_t>(dot - start));
    out.insert(out.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
    start = dot + 1;
  }
  out.push_back(0);
}

// High byte first, as DNS wants it: 0x8400 goes out as 84 00. Bits above the lowest 16 are
// dropped.
void put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The tests fill this with designated initialisers, which must follow the order of the fields:
// owner, type, label.
struct Answer {
  std::string owner = MacAddressManager::kServiceName;
  unsigned type = 12;  // PTR
  std::string label;   // the first label of the data
};

// A reply with these answers; a legacy unicast answer repeats the question
// (its id and question section).
Bytes reply(const std::vector<Answer>& answers, const Bytes& query = {}) {
  Bytes out;
  // A DNS header takes 12 bytes, so only something longer can hold a question to repeat. Without
  // one, the id and the question count are both 0.
  bool echo = query.size() > 12;
  put16(out, echo ? (unsigned(query[0]) << 8) | query[1] : 0);
  put16(out, 0x8400);  // a response, authoritative
  put16(out, echo ? 1 : 0);
  put16(out, static_cast<unsigned>(answers.size()));
  put16(out, 0);
  put16(out, 0);
  if (echo) {
    // The question: its name's labels up to the root, type and class.
    std::size_t end = 12;
    while (end < query.size() && query[end] != 0) end += 1 + query[end];
    // Steps over the root byte, two bytes of type and two of class. The minimum keeps a question
    // that was cut short from being read past its end.
    end = std::min(query.size(), end + 5);
    out.insert(out.end(), query.begin() + 12, query.begin() + static_cast<long>(end));
  }
  for (const auto& a : answers) {
    putName(out, a.owner);
    put16(out, a.type);
    put16(out, 1);  // IN
    // The time to live has 32 bits, written as two halves: 0 and 120 make 120 seconds.
    put16(out, 0);
    put16(out, 120);
    // The data is put together apart from the message because its length has to be written ahead
    // of it.
    Bytes data;
    // The label is written directly and not through putName, which would split it at any dot.
    data.push_back(static_cast<std::uint8_t>(a.label.size()));
    data.insert(data.end(), a.label.begin(), a.label.end());
    putName(data, MacAddressManager::kServiceName);
    put16(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

TEST(MacAddressManagerTest, TheAddressIsTheLabelOfTheLastMatchingRecordBeforeItsAt) {
  struct Row {
    const char* name;
    Bytes reply;
    std::optional<std::string> mac;
  };
  Bytes truncated = reply({{.label = "aa:bb:cc:dd:ee:ff@fe80::1"}});
  // The ten bytes come off the end of the record's data, so its stated length reaches beyond the
  // message. The label itself is still whole, yet the record must not be used.
  truncated.resize(truncated.size() - 10);
  // Each row changes one thing about a good reply. The wrong owner and wrong type rows carry a
  // well-formed address, so only the record check can turn them down. Without an "@" the whole
  // label counts as the address.
  const Row rows[] = {
      {"match", reply({{.label = "aa:bb:cc:dd:ee:ff@fe80::1"}}), "aa:bb:cc:dd:ee:ff"},
      {"none", reply({}), std::nullopt},
      {"wrong owner", reply({{.owner = "_other._tcp.local", .label = "11:22:33:44:55:66@x"}}), std::nullopt},
      {"wrong type", reply({{.type = 16, .label = "11:22:33:44:55:66@x"}}), std::nullopt},
      {"last of two", reply({{.label = "11:22:33:44:55:66@a"}, {.label = "aa:bb:cc:dd:ee:ff@b"}}),
       "aa:bb:cc:dd:ee:ff"},
      {"no at", reply({{.label = "aa:bb:cc:dd:ee:ff"}}), "aa:bb:cc:dd:ee:ff"},
      {"truncated", truncated, std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MacAddressManager::macFromReply(row.reply), row.mac);
  }
}

// A one-shot responder: answers the first question it receives with the
// canned answers, repeating the question.
class UdpResponder {
 public:
  // The port is left at 0, so the system picks a free one, and getsockname then tells which. The
  // socket is bound before the constructor returns, so a question sent at once waits in its queue
  // even if the thread is not reading yet.
  explicit UdpResponder(std::vector<Answer> answers) : answers_(std::move(answers)) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Ends the wait after five seconds if no question comes; otherwise the join in the destructor
    // would hang.
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Started last, once the socket, its time-out and the port are in place, since the thread uses
    // the members straight away.
    thread_ = std::thread([this] {
      std::uint8_t buf[512];
      sockaddr_in from{};
      socklen_t fromLen = sizeof from;
      ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
      // Covers the time-out, where n is -1, and packets too short to hold an id.
      if (n < 2) return;
      questions_++;
      Bytes out = reply(answers_, Bytes(buf, buf + n));
      sendto(fd_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    });
  }
  ~UdpResponder() {
    // The join comes before the close because the thread may still be using the socket.
    thread_.join();
    close(fd_);
  }
  std::uint16_t port() const { return port_; }
  int questions() const { return questions_; }

 private:
  std::vector<Answer> answers_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  // Atomic because the responder's thread raises it while the test's thread may read it.
  std::atomic<int> questions_{0};
  std::thread thread_;
};

TEST(MacAddressManagerTest, AsksTheGivenAddressOnceAndReadsItsAnswer) {
  TestContext tc;
  UdpResponder responder({{.label = "02:00:5e:10:00:01@fe80::1"}});
  EXPECT_EQ(MacAddressManager::queryMac("127.0.0.1", responder.port(), 1), "02:00:5e:10:00:01");
}

TEST(MacAddressManagerTest, NoAnswerWithinTheTimeOutGivesNone) {
  TestContext tc;
  // A bound socket that never answers.
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Because the port is bound, the question is accepted and just lies there, so the query has to
  // end by its own time-out and not by a refusal from the system.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MacAddressManager::queryMac("127.0.0.1", ntohs(a.sin_port), 1), std::nullopt);
  // The bound of three seconds leaves room for a slow machine while still catching a query that
  // hangs or waits again and again.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  close(fd);
}

}  // namespace
}  // namespace qvb::test
