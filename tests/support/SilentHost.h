#pragma once
// A port on 127.0.0.1 whose connections the kernel completes and nobody ever
// reads or answers: a host that never answers. Closing it resets every
// connection still waiting on it. Header-only: the benchmarks use it too.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qvb::test {

class SilentHost {
 public:
  SilentHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, kBacklog) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      close();
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentHost() { close(); }
  SilentHost(const SilentHost&) = delete;
  SilentHost& operator=(const SilentHost&) = delete;

  // 0 when no socket could be opened.
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  // More connections than any test or benchmark makes.
  static constexpr int kBacklog = 256;
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qvb::test
