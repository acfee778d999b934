#include "tools/xray-compat/core_supervisor.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace orvantis::xray_compat {
namespace {

// How often the parent's presence is checked: a dead parent is noticed by
// re-parenting, for which no signal arrives.
constexpr long kParentCheckNanoseconds = 250'000'000;

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&set, signal);
  return set;
}

// The mask the core starts with, as this process had it before holding.
sigset_t mask_before_holding;

// In the forked child: only async-signal-safe calls until exec.
[[noreturn]] void ExecCore(char* const* argv, pid_t supervisor, const int input[2]) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The supervisor may have died before the death signal was armed.
  if (getppid() != supervisor) _exit(127);
  close(input[1]);
  if (dup2(input[0], STDIN_FILENO) < 0) _exit(127);
  close(input[0]);
  sigprocmask(SIG_SETMASK, &mask_before_holding, nullptr);
  execv(argv[0], argv);
  const char message[] = "xray: cannot start the v2ray core\n";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  _exit(127);
}

CoreEnd EndOf(int status) {
  if (WIFSIGNALED(status)) return CoreEnd{128 + WTERMSIG(status), WTERMSIG(status)};
  return CoreEnd{WEXITSTATUS(status), 0};
}

}  // namespace

void HoldCoreSignals() {
  const sigset_t held = HeldSignals();
  sigprocmask(SIG_BLOCK, &held, &mask_before_holding);
}

// Hands the whole of `text` to the core's standard input, then closes it; a
// core that ended early just stops the writing.
void FeedInput(int fd, const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = write(fd, text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    written += static_cast<std::size_t>(step);
  }
  close(fd);
}

CoreEnd SuperviseCore(const std::vector<std::string>& argv, const std::string& input,
                      const std::function<void()>& started) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The configuration travels through a pipe, never a file: a killed run
  // leaves no copy of the servers' credentials behind.
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "xray: cannot start the v2ray core: %s\n", std::strerror(errno));
    return CoreEnd{127, 0};
  }
  const pid_t parent = getppid();
  const pid_t supervisor = getpid();
  const pid_t core = fork();
  if (core < 0) {
    std::fprintf(stderr, "xray: cannot start the v2ray core: %s\n", std::strerror(errno));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return CoreEnd{127, 0};
  }
  if (core == 0) ExecCore(args.data(), supervisor, pipeEnds);
  close(pipeEnds[0]);
  FeedInput(pipeEnds[1], input);
  if (started) started();

  const sigset_t held = HeldSignals();
  const timespec parent_check{0, kParentCheckNanoseconds};
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(core, &status, WNOHANG);
    if (ended == core) return EndOf(status);
    if (ended < 0 && errno != EINTR) return CoreEnd{1, 0};

    const int received = sigtimedwait(&held, nullptr, &parent_check);
    if (received == SIGTERM || received == SIGINT || received == SIGHUP) {
      kill(core, received);
    } else if (received < 0 && getppid() != parent) {
      kill(core, SIGKILL);
    }
  }
}

void EndLikeCore(const CoreEnd& end) {
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, end.signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(end.signal);
  }
  std::exit(end.exit_code);
}

}  // namespace orvantis::xray_compat
