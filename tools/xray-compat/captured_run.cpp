/*
 * Starts a program with its standard output and error going to two pipes, collects both until they
 * end, then reaps the child and turns its status into one exit number. Draining has to come before
 * waiting: a child that fills a pipe would block, and the wait would not return. Standard input is
 * inherited.
 */
#include "tools/xray-compat/captured_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace orvantis::xray_compat {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int fds[2];
    // Close-on-exec removes the original descriptors from the child; the dup2 copies on 1 and 2
    // lack the flag and stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

// Reads both pipes until each reaches its end, so neither side can block the child.
void Drain(Pipe& out_pipe, std::string& out, Pipe& err_pipe, std::string& err) {
  std::array<pollfd, 2> fds = {pollfd{out_pipe.read, POLLIN, 0}, pollfd{err_pipe.read, POLLIN, 0}};
  std::array<std::string*, 2> sinks = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up without data also sets revents, and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe stays in the array without waking
        // the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::optional<CapturedRun> RunCaptured(const std::vector<std::string>& argv) {
  Pipe out_pipe;
  Pipe err_pipe;
  if (!out_pipe.Open() || !err_pipe.Open()) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawn_error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return std::nullopt;

  // Only the child holds the write ends now, so the reads end when it does.
  close(out_pipe.write);
  // Marks the end as closed, so the destructor does not close a number that may have been reused.
  out_pipe.write = -1;
  close(err_pipe.write);
  err_pipe.write = -1;
  CapturedRun run;
  Drain(out_pipe, run.out, err_pipe, run.err);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // A child killed by SIGKILL, signal 9, gives 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace orvantis::xray_compat
