#pragma once
// A host on 127.0.0.1 that takes connections and never answers: the kernel
// completes them on its listening socket, which nobody accepts from, so a
// request is sent and then waits until its own time-out. No thread serves it.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace qvb::test {

class StalledHost {
 public:
  StalledHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, 128) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no listening socket for the stalled host");
    port_ = ntohs(address.sin_port);
  }
  ~StalledHost() { ::close(fd_); }
  StalledHost(const StalledHost&) = delete;
  StalledHost& operator=(const StalledHost&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace qvb::test
