// qvb-serve [--face-cloud] ROOT PORT [PORT...]: serves the files under ROOT
// on 127.0.0.1, on each port given (two ports give two origins); with
// --face-cloud each also answers the face cloud's paths from memory. Runs
// until killed.

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FaceCloud.h"

namespace {

int usage() {
  std::fputs("usage: qvb-serve [--face-cloud] ROOT PORT [PORT...]\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool faceCloud = argc > 1 && std::string(argv[1]) == "--face-cloud";
  if (faceCloud) {
    --argc;
    ++argv;
  }
  if (argc < 3) return usage();
  std::filesystem::path root = argv[1];
  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "qvb-serve: not a folder: %s\n", argv[1]);
    return 1;
  }
  std::vector<std::unique_ptr<httplib::Server>> servers;
  std::vector<std::thread> threads;
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long port = std::strtol(argv[i], &end, 10);
    if (!end || *end || port <= 0 || port > 65535) return usage();
    auto server = std::make_unique<httplib::Server>();
    if (faceCloud) qvb::serve::addFaceCloud(*server);
    // set_mount_point keeps requests inside the folder.
    if (!server->set_mount_point("/", root.string())) {
      std::fprintf(stderr, "qvb-serve: cannot serve %s\n", argv[1]);
      return 1;
    }
    if (!server->bind_to_port("127.0.0.1", static_cast<int>(port))) {
      std::fprintf(stderr, "qvb-serve: port %ld is taken\n", port);
      return 1;
    }
    std::printf("serving %s on http://127.0.0.1:%ld/\n", root.c_str(), port);
    servers.push_back(std::move(server));
  }
  std::fflush(stdout);
  threads.reserve(servers.size());
  for (auto& s : servers) threads.emplace_back([&s] { s->listen_after_bind(); });
  for (auto& t : threads) t.join();
  return 0;
}
