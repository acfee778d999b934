/*
 * Starts child processes, reads their output through pipes and ends them with their handle.
 * StartProcess forks, waits until exec has succeeded or reported its error, and only then passes
 * the pid and the pipes' read ends to a ProcessHandle. The handle's methods learn of the exit
 * through Native::Reap, which records the status once; closing, destroying or assigning over a
 * handle stops a child that is still running.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include "plugin/platform/process.h"

extern char** environ;

namespace orvantis::platform {
namespace {

// This process's environment with the child's own variables over it.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                                      [&](const auto& variable) { return variable.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : options.environment) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace

struct ProcessHandle::Native {
  pid_t pid = -1;
  // Set when the child leads its own process group, so that Close signals the whole group.
  bool ownGroup = false;
  bool reaped = false;
  // Raw waitpid status, meaningful once reaped; -1 marks an unknown exit code.
  int status = 0;
  int fds[2] = {-1, -1};  // output, error

  ~Native() {
    for (int& fd : fds) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

  // Non-blocking reap; true once the child has exited.
  bool Reap() {
    if (pid <= 0) return false;
    // After a successful wait the system may reuse the pid, so it must not be waited for again.
    if (reaped) return true;
    int value = 0;
    const pid_t result = waitpid(pid, &value, WNOHANG);
    if (result == pid) {
      reaped = true;
      status = value;
    } else if (result < 0 && errno == ECHILD) {
      // Reaped elsewhere (or not ours): nothing left to wait for; code unknown.
      reaped = true;
      status = -1;
    }
    return reaped;
  }

  // Follows the shell's convention for a child ended by a signal: SIGKILL, number 9, gives 137.
  std::optional<int> ExitCode() const {
    if (!reaped || status == -1) return std::nullopt;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
  }
};

ProcessHandle::ProcessHandle() = default;
ProcessHandle::ProcessHandle(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept = default;
ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    // Native's destructor only closes descriptors, so the old child must be stopped and reaped
    // before its record is replaced.
    Close();
    native_ = std::move(other.native_);
  }
  return *this;
}
ProcessHandle::~ProcessHandle() { Close(); }

void ProcessHandle::Close() {
  if (!native_) return;
  Native& n = *native_;
  if (n.pid > 0 && !n.Reap()) {
    // A negative pid makes kill address the process group with that id. The child is still
    // unreaped here, so its pid cannot have been reused.
    const pid_t target = n.ownGroup ? -n.pid : n.pid;
    kill(target, SIGTERM);
    // A core gets a moment to clean up its own files; then it is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!n.Reap() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!n.reaped) {
      kill(target, SIGKILL);
      int value = 0;
      if (waitpid(n.pid, &value, 0) == n.pid) n.status = value;
      n.reaped = true;
    }
  }
  native_.reset();
}

bool ProcessHandle::IsRunning() { return native_ && native_->pid > 0 && !native_->Reap(); }

// Polls every 5 ms and checks at least once, even with a zero timeout. None means no child, a
// timeout or an exit whose code is unknown. Output is not drained meanwhile, so a child blocked on
// a full pipe does not finish.
std::optional<int> ProcessHandle::WaitForExit(std::chrono::milliseconds timeout) {
  if (!native_ || native_->pid <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!native_->Reap()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return native_->ExitCode();
}

ReadStatus ProcessHandle::Read(Stream stream, std::string& out, std::chrono::milliseconds wait) {
  if (!native_) return ReadStatus::kEnd;
  // A reference, so that the -1 stored at the end of the stream stays in the handle and later
  // reads return kEnd at once. Streams without a pipe of their own start at -1.
  int& fd = native_->fds[stream == Stream::kOutput ? 0 : 1];
  if (fd < 0) return ReadStatus::kEnd;
  pollfd entry{fd, POLLIN, 0};
  // A closed write end also wakes poll; read then returns the remaining bytes first and 0 after
  // them.
  const int ready = poll(&entry, 1, static_cast<int>(wait.count()));
  if (ready == 0) return ReadStatus::kNoData;
  if (ready < 0) return errno == EINTR ? ReadStatus::kNoData : ReadStatus::kEnd;
  char buffer[4096];
  const ssize_t count = read(fd, buffer, sizeof buffer);
  if (count > 0) {
    out.append(buffer, static_cast<std::size_t>(count));
    return ReadStatus::kData;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadStatus::kNoData;
  close(fd);
  fd = -1;
  return ReadStatus::kEnd;
}

std::optional<ProcessHandle> StartProcess(const ProcessOptions& options) {
  // Everything the child needs is prepared before fork: between fork and exec
  // only async-signal-safe calls are allowed in a threaded process.
  const std::string program = options.program.string();
  std::vector<std::string> argumentCopies;
  argumentCopies.push_back(program);
  argumentCopies.insert(argumentCopies.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // These pointers refer into argumentCopies, which must not change from here until exec; the same
  // holds for envp and environmentCopies.
  for (std::string& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentCopies = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& entry : environmentCopies) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string folder = options.workingFolder.string();

  int output[2] = {-1, -1};
  int error[2] = {-1, -1};
  // Carries the child's errno if chdir or execve fails. A successful exec closes the write end
  // through O_CLOEXEC, so the parent reads end of file instead.
  int execReport[2] = {-1, -1};
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Reads the variables when called, so a descriptor set to -1 beforehand is left open for its new
  // owner.
  auto closeAll = [&] {
    for (int fd : {output[0], output[1], error[0], error[1], execReport[0], execReport[1], devNull}) {
      if (fd >= 0) close(fd);
    }
  };
  const bool separate = options.output == OutputMode::kSeparate;
  const bool discarded = options.output == OutputMode::kDiscarded;
  if (devNull < 0 || (!discarded && pipe2(output, O_CLOEXEC) != 0) || (separate && pipe2(error, O_CLOEXEC) != 0) ||
      pipe2(execReport, O_CLOEXEC) != 0) {
    closeAll();
    return std::nullopt;
  }

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    closeAll();
    return std::nullopt;
  }
  if (pid == 0) {
    if (options.endWithThisProcess) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);  // the parent died before the signal was armed
    }
    // The copies dup2 makes do not inherit O_CLOEXEC, so the standard streams survive exec while
    // the originals close.
    dup2(devNull, STDIN_FILENO);
    dup2(discarded ? devNull : output[1], STDOUT_FILENO);
    dup2(discarded ? devNull : separate ? error[1] : output[1], STDERR_FILENO);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      const int code = errno;
      (void)!write(execReport[1], &code, sizeof code);
      _exit(127);
    }
    execve(program.c_str(), argv.data(), envp.data());
    const int code = errno;
    (void)!write(execReport[1], &code, sizeof code);
    _exit(127);
  }

  // The parent's copy must go before the read below, or end of file would never arrive.
  close(execReport[1]);
  execReport[1] = -1;
  int childError = 0;
  ssize_t reported;
  do {
    reported = read(execReport[0], &childError, sizeof childError);
  } while (reported < 0 && errno == EINTR);

  auto native = std::make_unique<ProcessHandle::Native>();
  native->pid = pid;
  native->ownGroup = options.endWithThisProcess;
  native->fds[0] = output[0];
  native->fds[1] = error[0];
  // The handle owns the read ends now. closeAll still drops the parent's write ends, without which
  // Read would not see the end of the output.
  output[0] = error[0] = -1;
  closeAll();
  ProcessHandle handle(std::move(native));
  // Bytes on the report pipe mean the program never started; the wait reaps the child, which exits
  // right after reporting.
  if (reported > 0) {
    handle.WaitForExit(std::chrono::seconds(5));
    return std::nullopt;
  }
  return handle;
}

ProcessOptions ShellCommand(const std::string& command) {
  ProcessOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", command};
  return options;
}

}  // namespace orvantis::platform
