// Start-up time of a program: from starting it to the first line of its
// standard output holding LINE ("web loaded" by default), read as it comes;
// the program and what it started are then stopped. A warm-up run, then RUNS
// more; the median. The program's standard error is dropped.
//
//   qvb-bench-startup RUNS [--line LINE] -- PROGRAM [ARG...]
//
// Prints each run's seconds, then "median <seconds>"; exits 1 when a run
// never printed the line within its time.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTimeoutSeconds = 30;

// Seconds from spawn to the line; negative when it never came.
double runOnce(std::vector<char*>& argv, const std::string& wanted) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // Its log would only bury the figures.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so its helper processes go with it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[1]);
  if (rc != 0) {
    std::fprintf(stderr, "qvb-bench-startup: cannot start %s: %s\n", argv[0], std::strerror(rc));
    close(fds[0]);
    return -1;
  }

  double seconds = -1;
  std::string pending;
  char buf[4096];
  for (;;) {
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (elapsed > kTimeoutSeconds) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>((kTimeoutSeconds - elapsed) * 1000) + 1) <= 0) continue;
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // it ended without the line
    pending.append(buf, static_cast<size_t>(n));
    size_t eol;
    bool found = false;
    while ((eol = pending.find('\n')) != std::string::npos) {
      if (pending.substr(0, eol).find(wanted) != std::string::npos) {
        found = true;
        break;
      }
      pending.erase(0, eol + 1);
    }
    if (found) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  kill(-pid, SIGKILL);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string wanted = "web loaded";
  int rest = 2;
  if (argc > 3 && std::strcmp(argv[2], "--line") == 0) {
    wanted = argv[3];
    rest = 4;
  }
  if (argc < rest + 2 || std::strcmp(argv[rest], "--") != 0 || std::atoi(argv[1]) <= 0) {
    std::fputs("usage: qvb-bench-startup RUNS [--line LINE] -- PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  std::vector<char*> command(argv + rest + 1, argv + argc);
  command.push_back(nullptr);
  std::vector<double> times;
  // One run first that is not counted: the first start reads everything from
  // disk and builds the font and shader caches.
  for (int i = -1; i < runs; ++i) {
    double s = runOnce(command, wanted);
    if (s < 0) {
      std::fprintf(stderr, "qvb-bench-startup: %s printed no \"%s\" within %.0f s\n", command[0],
                   wanted.c_str(), kTimeoutSeconds);
      return 1;
    }
    if (i < 0) continue;
    std::printf("run %d: %.3f s\n", i + 1, s);
    times.push_back(s);
  }
  std::sort(times.begin(), times.end());
  double median = times.size() % 2 ? times[times.size() / 2]
                                   : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
  std::printf("median %.4f\n", median);
  return 0;
}
