// qvb-serve [--face-cloud] [--answers FILE] [--log FILE] ROOT PORT [PORT...]:
// serves the files under ROOT on 127.0.0.1, on each port given (two ports
// give two origins). A POST to PATH is answered with ROOT/PATH.json, the
// canned replies of the customer's servers. --answers FILE holds a JSON
// object of PATH -> reply that is answered for any method before the files
// (a text reply is sent as text, anything else as JSON): the peers' servers.
// --face-cloud also answers the face cloud's paths from memory. --log FILE
// appends one line per request: "METHOD PATH?QUERY BODY". Files ending in
// ".json" go out labelled "text/html", the only type the app's JSON GETs
// take, and a GET of X.json whose last query parameter is a number N is
// answered from X.N.json when there is one, so paged lists end. Runs until
// killed.

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FaceCloud.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

int usage() {
  std::fputs("usage: qvb-serve [--face-cloud] [--answers FILE] [--log FILE] ROOT PORT [PORT...]\n", stderr);
  return 1;
}

struct Options {
  bool faceCloud = false;
  std::string answers;
  std::string log;
  std::vector<std::string> rest;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--face-cloud") {
      options.faceCloud = true;
    } else if (arg == "--answers" || arg == "--log") {
      if (i + 1 >= argc) return false;
      (arg == "--answers" ? options.answers : options.log) = argv[++i];
    } else {
      options.rest.push_back(arg);
    }
  }
  return options.rest.size() >= 2;
}

// ROOT/PATH.json for a request path, or empty when the path would leave ROOT.
fs::path cannedReply(const fs::path& root, const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos ||
      path.find('\\') != std::string::npos)
    return {};
  return root / (path.substr(1) + ".json");
}

void answerPosts(httplib::Server& server, const fs::path& root) {
  server.Post(".*", [root](const httplib::Request& req, httplib::Response& res) {
    fs::path file = cannedReply(root, req.path);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
      res.status = 404;
      return;
    }
    std::stringstream body;
    body << in.rdbuf();
    res.set_content(body.str(), "application/json");
  });
}

void answerFrom(httplib::Server& server, const Json& answers) {
  for (const auto& item : answers.items()) {
    const std::string& path = item.key();
    auto handler = [reply = item.value()](const httplib::Request&, httplib::Response& res) {
      if (reply.is_string())
        res.set_content(reply.get<std::string>(), "text/plain; charset=utf-8");
      else
        res.set_content(reply.dump(), "application/json");
    };
    // Paths are literal, not patterns.
    std::string pattern;
    for (char c : path) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
      pattern += c;
    }
    server.Get(pattern, handler);
    server.Post(pattern, handler);
  }
}

// GET X.json?...=N: ROOT/X.N.json when it exists.
void answerPages(httplib::Server& server, const fs::path& root) {
  server.set_pre_routing_handler([root](const httplib::Request& req, httplib::Response& res) {
    using Result = httplib::Server::HandlerResponse;
    const std::string& path = req.path;
    if (req.method != "GET" || path.size() < 6 || path.compare(path.size() - 5, 5, ".json") != 0)
      return Result::Unhandled;
    const std::string::size_type amp = req.target.rfind('&'), question = req.target.find('?');
    if (question == std::string::npos) return Result::Unhandled;
    std::string last = req.target.substr(amp == std::string::npos || amp < question ? question + 1 : amp + 1);
    const std::string::size_type eq = last.find('=');
    if (eq == std::string::npos) return Result::Unhandled;
    const std::string page = last.substr(eq + 1);
    if (page.empty() || page.size() > 9 || page.find_first_not_of("0123456789") != std::string::npos)
      return Result::Unhandled;
    fs::path file = cannedReply(root, path.substr(0, path.size() - 5) + "." + page);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) return Result::Unhandled;
    std::stringstream body;
    body << in.rdbuf();
    res.set_content(body.str(), "text/html");
    return Result::Handled;
  });
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return usage();
  fs::path root = options.rest[0];
  if (!fs::is_directory(root)) {
    std::fprintf(stderr, "qvb-serve: not a folder: %s\n", root.c_str());
    return 1;
  }
  Json answers = Json::object();
  if (!options.answers.empty()) {
    std::ifstream in(options.answers);
    answers = Json::parse(in, nullptr, false);
    if (!answers.is_object()) {
      std::fprintf(stderr, "qvb-serve: not a JSON object: %s\n", options.answers.c_str());
      return 1;
    }
  }
  auto logMutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::ofstream> log;
  if (!options.log.empty()) {
    log = std::make_shared<std::ofstream>(options.log, std::ios::app);
    if (!*log) {
      std::fprintf(stderr, "qvb-serve: cannot write %s\n", options.log.c_str());
      return 1;
    }
  }
  std::vector<std::unique_ptr<httplib::Server>> servers;
  std::vector<std::thread> threads;
  for (size_t i = 1; i < options.rest.size(); ++i) {
    char* end = nullptr;
    long port = std::strtol(options.rest[i].c_str(), &end, 10);
    if (!end || *end || port <= 0 || port > 65535) return usage();
    auto server = std::make_unique<httplib::Server>();
    if (options.faceCloud) qvb::serve::addFaceCloud(*server);
    answerFrom(*server, answers);
    answerPosts(*server, root);
    answerPages(*server, root);
    server->set_file_extension_and_mimetype_mapping("json", "text/html");
    // set_mount_point keeps requests inside the folder.
    if (!server->set_mount_point("/", root.string())) {
      std::fprintf(stderr, "qvb-serve: cannot serve %s\n", root.c_str());
      return 1;
    }
    if (log) {
      server->set_logger([log, logMutex](const httplib::Request& req, const httplib::Response&) {
        std::string line = req.method + " " + req.target;
        if (!req.body.empty()) line += " " + req.body;
        for (char& c : line)
          if (c == '\n' || c == '\r') c = ' ';
        std::lock_guard lock(*logMutex);
        *log << line << '\n';
        log->flush();
      });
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
