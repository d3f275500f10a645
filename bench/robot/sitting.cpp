#include "bench/robot/sitting.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/robot/robot_x11.h"
#include "bench/stats.h"
#include "engine/score.h"

namespace zapwit {
namespace {

using Steady = std::chrono::steady_clock;

// A client of the sitting: its process and the two ends of its pipes.
struct Child {
  std::string name, command;
  pid_t pid = -1;
  int in = -1, out = -1;
  std::string pending;  // read but not yet taken as a line
};

// Each client in a process group of its own, with only its own two pipe
// ends: close-on-exec keeps every other client's ends out of it, so that a
// client sees its input end once the sitting closes it.
bool Start(Child& child) {
  int to[2], from[2];
  if (pipe2(to, O_CLOEXEC) != 0) return false;
  if (pipe2(from, O_CLOEXEC) != 0) {
    close(to[0]);
    close(to[1]);
    return false;
  }
  child.pid = fork();
  if (child.pid == 0) {
    setpgid(0, 0);
    // dup2 leaves the copies open across exec.
    dup2(to[0], STDIN_FILENO);
    dup2(from[1], STDOUT_FILENO);
    execl("/bin/sh", "sh", "-c", child.command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to[0]);
  close(from[1]);
  child.in = to[1];
  child.out = from[0];
  return child.pid > 0;
}

// Asks every client started to quit, and waits for each, 10 s at most;
// a client still there then is ended with its whole process group.
void StopAll(std::vector<Child>& children) {
  for (Child& child : children) {
    if (child.in >= 0) {
      const char quit[] = "quit\n";
      [[maybe_unused]] const ssize_t said = write(child.in, quit, sizeof quit - 1);
      close(child.in);
      child.in = -1;
    }
  }
  const auto give_up = Steady::now() + std::chrono::seconds(10);
  for (Child& child : children) {
    while (child.pid > 0) {
      const pid_t ended = waitpid(child.pid, nullptr, WNOHANG);
      if (ended == child.pid || ended < 0) {
        child.pid = -1;
      } else if (Steady::now() < give_up) {
        poll(nullptr, 0, 20);
      } else {
        std::fprintf(stderr, "sitting: %s did not quit; ended\n", child.name.c_str());
        kill(-child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;
      }
    }
    if (child.out >= 0) close(child.out);
    child.out = -1;
  }
}

// Stops the clients however the sitting ends.
class Clients {
 public:
  explicit Clients(std::vector<Child>& children) : children_(children) {}
  Clients(const Clients&) = delete;
  Clients& operator=(const Clients&) = delete;
  Clients(Clients&&) = delete;
  Clients& operator=(Clients&&) = delete;
  ~Clients() { StopAll(children_); }

 private:
  std::vector<Child>& children_;
};

void Say(const Child& child, const char* line) {
  const std::size_t length = std::strlen(line);
  if (write(child.in, line, length) != static_cast<ssize_t>(length)) {
    std::fprintf(stderr, "sitting: %s does not listen\n", child.name.c_str());
  }
}

// The child's next line, waiting `seconds` at most; empty when none came.
std::string NextLine(Child& child, int seconds) {
  const auto give_up = Steady::now() + std::chrono::seconds(seconds);
  for (;;) {
    const std::size_t end = child.pending.find('\n');
    if (end != std::string::npos) {
      std::string line = child.pending.substr(0, end);
      child.pending.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - Steady::now());
    if (left.count() <= 0) return {};
    pollfd fd{child.out, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(child.out, buffer, sizeof buffer);
    if (got <= 0) return {};
    child.pending.append(buffer, static_cast<std::size_t>(got));
  }
}

// One game as the client and the robot saw it, in ms from the go reading.
struct Played {
  double committed = NAN, seen = NAN, presented = NAN, key_arrived = NAN,
         key_read = NAN, robot_rt = NAN, lag = NAN, score_error = NAN;
};

bool Parse(const std::string& line, const RobotSide& robot, Played& played) {
  char test[8] = {}, state[8] = {};
  long long go = 0, frame = 0, arrived = 0, read = 0, presented = 0;
  int score = 0;
  if (std::sscanf(line.c_str(), "game %7s %lld %lld %lld %lld %lld %d %7s", test,
                  &go, &frame, &arrived, &read, &presented, &score, state) != 8 ||
      std::strcmp(state, "done") != 0 || !robot.answered) {
    return false;
  }
  const auto ns = [](Steady::time_point t) {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch())
            .count());
  };
  const auto ms = [go](double at) { return (at - static_cast<double>(go)) / 1e6; };
  played.committed = ms(static_cast<double>(frame));
  played.seen = ms(ns(robot.green_seen));
  if (presented >= 0) played.presented = ms(static_cast<double>(presented));
  const double sent = ms(ns(robot.key_sent));
  played.key_arrived = ms(static_cast<double>(arrived)) - sent;
  played.key_read = ms(static_cast<double>(read)) - ms(static_cast<double>(arrived));
  played.robot_rt = sent - played.seen;
  played.lag = ms(static_cast<double>(read)) - played.robot_rt;
  if (score >= 0) {
    played.score_error = score - RoundHalfEven(100.0 - played.robot_rt / 10.0);
  }
  return true;
}

// A go signal seen this long after it was read missed the compositor's
// next repaint at 60 Hz: it came a frame late.
constexpr double kFrameMs = 1000.0 / 60.0;

void Report(const std::vector<Child>& children,
            const std::vector<std::vector<Played>>& played,
            const std::vector<int>& lost) {
  std::printf("| Client | Stretch (ms) | n | Mean | SD | p50 | p95 | Max |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (std::size_t c = 0; c < children.size(); ++c) {
    const auto row = [&](const char* what, double Played::*field, bool bold = false) {
      std::vector<double> values;
      for (const Played& p : played[c]) {
        if (!std::isnan(p.*field)) values.push_back(p.*field);
      }
      if (values.empty()) return;
      const bench::Summary s = bench::Summarize(values);
      const char* b = bold ? "**" : "";
      std::printf("| %s%s%s | %s%s%s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f |\n", b,
                  children[c].name.c_str(), b, b, what, b, values.size(), s.mean,
                  s.sd, s.median, bench::Percentile(values, 0.95), s.max);
    };
    row("RT lag", &Played::lag, true);
    row("go reading → frame committed", &Played::committed);
    row("go reading → green on the X server", &Played::seen);
    row("go reading → presented (wp_presentation)", &Played::presented);
    row("key sent → the client handles it", &Played::key_arrived);
    row("client handles the key → its clock reading", &Played::key_read);
    row("score error (points)", &Played::score_error);
  }
  std::printf("\nGo signals on the X server over %.1f ms after they were read "
              "(a frame late), and games lost:\n\n",
              kFrameMs);
  std::printf("| Client | Late | Lost |\n|---|---|---|\n");
  for (std::size_t c = 0; c < children.size(); ++c) {
    int late = 0;
    for (const Played& p : played[c]) late += p.seen > kFrameMs;
    std::printf("| %s | %d of %zu | %d |\n", children[c].name.c_str(), late,
                played[c].size(), lost[c]);
  }
}

}  // namespace

int RunSitting(int argc, char** argv) {
  int games = 12;
  const char* compositor = "Weston Compositor";
  const char* x_display = nullptr;
  std::vector<Child> children;
  for (int i = 0; i < argc; ++i) {
    const char* equals = std::strchr(argv[i], '=');
    if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
      games = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--compositor") == 0 && i + 1 < argc) {
      compositor = argv[++i];
    } else if (std::strcmp(argv[i], "--x-display") == 0 && i + 1 < argc) {
      x_display = argv[++i];
    } else if (equals != nullptr && equals != argv[i]) {
      Child child;
      child.name.assign(argv[i], static_cast<std::size_t>(equals - argv[i]));
      child.command = equals + 1;
      children.push_back(child);
    } else {
      std::fprintf(stderr, "robot_bench --sitting: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  if (children.empty()) {
    std::fprintf(stderr, "robot_bench --sitting: no NAME=COMMAND to play\n");
    return 2;
  }
  // One robot on the compositor's X server, and one on the X clients'
  // (the same server unless --x-display names another).
  Robot on_compositor, on_x;
  if (!on_compositor.Open() || (x_display != nullptr && !on_x.Open(x_display))) {
    std::fprintf(stderr, "robot_bench --sitting: no X server with XDamage and XTest\n");
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  const Clients stopped_at_the_end(children);
  for (Child& child : children) {
    if (!Start(child)) return 1;
  }
  std::vector<std::vector<Played>> played(children.size());
  std::vector<int> lost(children.size());
  for (int game = 0; game < games; ++game) {
    for (std::size_t c = 0; c < children.size(); ++c) {
      Child& child = children[c];
      Say(child, "play LIGHT\n");
      const std::string window = NextLine(child, 30);
      unsigned long id = 0;
      if (std::sscanf(window.c_str(), "window %lu", &id) != 1) {
        std::fprintf(stderr, "sitting: %s showed no window ('%s')\n",
                     child.name.c_str(), window.c_str());
        ++lost[c];
        continue;
      }
      const bool x_client = id != 0;
      Robot& robot = x_client && x_display != nullptr ? on_x : on_compositor;
      const char* display = x_client ? x_display : nullptr;
      // The compositor's window may not be mapped yet at the first game.
      for (int i = 0; id == 0 && i < 1000; ++i) {
        id = FindTopLevel(compositor, 0, true);
        if (id == 0) poll(nullptr, 0, 10);
      }
      if (id == 0) {
        std::fprintf(stderr, "sitting: no window named '%s...'\n", compositor);
        return 1;
      }
      // The last game's green may still be in the compositor's window
      // (or in a window over it) until the compositor repaints: the robot
      // must not take it for this game's.
      bool clear = false;
      for (int i = 0; i < 500 && !(clear = !ShowsGreenAnywhere(id, display)); ++i) {
        poll(nullptr, 0, 10);
      }
      if (!clear) std::fprintf(stderr, "sitting: the last game's green stays on the screen\n");
      robot.Watch(id);
      Say(child, "watching\n");
      const std::string line = NextLine(child, 30);
      Played p;
      const RobotSide side = robot.ResultWithEcho();
      if (Parse(line, side, p)) {
        played[c].push_back(p);
      } else {
        ++lost[c];
        std::fprintf(stderr, "sitting: %s game %d lost: '%s'%s\n", child.name.c_str(),
                     game + 1, line.c_str(), side.answered ? "" : ", no green seen");
      }
    }
    if (game % 4 == 3) std::fprintf(stderr, "sitting: %d of %d rounds\n", game + 1, games);
  }
  StopAll(children);
  Report(children, played, lost);
  for (const auto& p : played) {
    if (p.empty()) return 1;
  }
  return 0;
}

}  // namespace zapwit
