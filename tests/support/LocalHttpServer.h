#pragma once
// A real HTTP server on 127.0.0.1 for one test, on a port the system picks.
// Register routes on server() before start(); handlers run on the server's
// own threads. An https one presents a certificate of the test authority
// (testCaFile(), which TestContext's settings trust), or with
// Tls::Untrusted one that no client trusts.

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/TestCertificates.h"

namespace qvb::test {

class LocalHttpServer {
 public:
  enum class Tls { None, Trusted, Untrusted };

  explicit LocalHttpServer(Tls tls = Tls::None) : tls_(tls) {
    if (tls == Tls::None) {
      server_ = std::make_unique<httplib::Server>();
      return;
    }
    const TestCertificates& certs = testCertificates();
    bool trusted = tls == Tls::Trusted;
    server_ = std::make_unique<httplib::SSLServer>(
        (trusted ? certs.serverCertFile : certs.untrustedCertFile).c_str(),
        (trusted ? certs.serverKeyFile : certs.untrustedKeyFile).c_str());
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return *server_; }

  // Binds and starts serving; connections queue from the moment it returns.
  void start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the server counts as running.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }

  int port() const { return port_; }
  // "http(s)://<host>:<port><path>"; `host` may name 127.0.0.1 another way.
  std::string url(const std::string& path = "/", const std::string& host = "127.0.0.1") const {
    return std::string(tls_ == Tls::None ? "http" : "https") + "://" + host + ":" + std::to_string(port_) +
           path;
  }

 private:
  Tls tls_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace qvb::test
