#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/platform/process.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

// Accepts both failure values, as CreateFileW gives INVALID_HANDLE_VALUE where other calls leave
// null. Resetting to null makes a second call harmless.
void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// Quotes one argument so CommandLineToArgvW (the C runtime's rules) gives it
// back unchanged: backslashes only double in front of a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  // An empty argument still needs its quotes, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // Double the backslashes, plus one to escape the quote itself: one backslash and a quote
      // become three backslashes and a quote.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes stand before the closing quote, so they double too; otherwise the last
  // one would escape it.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// Windows keeps names case-insensitively; "=C:" style entries start with '='.
std::wstring_view NameOf(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// The lengths are passed because a view into an entry does not end in a zero.
bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// This process's environment with the child's own variables over it, as the
// sorted, double-NUL-ended block CreateProcessW takes; empty when the child
// simply inherits.
std::wstring EnvironmentBlock(const ProcessOptions& options) {
  if (options.environment.empty()) return {};
  std::vector<std::wstring> entries;
  for (const auto& [name, value] : options.environment) entries.push_back(ToWide(name) + L"=" + ToWide(value));
  wchar_t* inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view name = NameOf(entry);
    // Only the child's own entries at the front are compared, not the inherited ones added behind
    // them. A child's Path thus replaces an inherited PATH.
    const bool replaced = std::any_of(entries.begin(), entries.begin() + options.environment.size(),
                                      [&](const std::wstring& own) { return SameName(NameOf(own), name); });
    if (!replaced) entries.emplace_back(entry);
  }
  if (inherited != nullptr) FreeEnvironmentStringsW(inherited);
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring_view left = NameOf(a);
    const std::wstring_view right = NameOf(b);
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  // Each entry has its own zero; this extra one ends the block.
  block += L'\0';
  return block;
}

// The attribute list that limits inheritance to exactly `handles`.
class HandleList {
 public:
  explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    // The first call is expected to fail and just reports the size to allocate.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    ready_ = InitializeProcThreadAttributeList(list, 1, 0, &size) != FALSE;
    if (ready_) {
      // Kept apart from `ready_`: when the update below fails, the list is unusable but must still
      // be deleted.
      initialized_ = true;
      ready_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr) != FALSE;
    }
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    if (initialized_) DeleteProcThreadAttributeList(get());
  }

  bool ready() const { return ready_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

 private:
  std::vector<HANDLE> handles_;  // must outlive the list
  std::vector<unsigned char> storage_;
  bool initialized_ = false;
  bool ready_ = false;
};

}  // namespace

struct ProcessHandle::Native {
  HANDLE process = nullptr;
  HANDLE thread = nullptr;
  HANDLE job = nullptr;
  HANDLE reads[2] = {nullptr, nullptr};  // output, error

  // Closing the last handle to the job also kills whatever still runs in it.
  ~Native() {
    CloseIfOpen(thread);
    CloseIfOpen(process);
    CloseIfOpen(job);
    CloseIfOpen(reads[0]);
    CloseIfOpen(reads[1]);
  }
};

// These are defined here because the header knows Native only by name, and the unique_ptr needs
// the full type to destroy it.
ProcessHandle::ProcessHandle() = default;
ProcessHandle::ProcessHandle(std::unique_ptr<Native> native) : native_(std::move(native)) {}
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept = default;
ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  // Without this check, assigning a handle to itself would end its own child.
  if (this != &other) {
    Close();
    native_ = std::move(other.native_);
  }
  return *this;
}
ProcessHandle::~ProcessHandle() { Close(); }

void ProcessHandle::Close() {
  if (!native_) return;
  Native& n = *native_;
  if (n.process != nullptr && WaitForSingleObject(n.process, 0) == WAIT_TIMEOUT) {
    // The job takes the process's own children with it.
    if (n.job == nullptr || !TerminateJobObject(n.job, 0)) TerminateProcess(n.process, 0);
    // Termination is asynchronous, so give the process up to five seconds to be really gone.
    WaitForSingleObject(n.process, 5000);
  }
  // Runs for a child that had already exited too; dropping the job then ends any descendants left
  // in it.
  native_.reset();
}

bool ProcessHandle::IsRunning() {
  if (!native_ || native_->process == nullptr) return false;
  // The process object's state, not its exit code: a program may exit with
  // 259, which is STILL_ACTIVE.
  return WaitForSingleObject(native_->process, 0) == WAIT_TIMEOUT;
}

std::optional<int> ProcessHandle::WaitForExit(std::chrono::milliseconds timeout) {
  if (!native_ || native_->process == nullptr) return std::nullopt;
  // The timeout must not be negative: -1 would turn into INFINITE. RunWithDeadline clamps its
  // remaining time at 0 for this.
  if (WaitForSingleObject(native_->process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(native_->process, &code)) return std::nullopt;
  // Codes above the int range come out negative: 0xC0000005, an access violation, becomes
  // -1073741819.
  return static_cast<int>(code);
}

ReadStatus ProcessHandle::Read(Stream stream, std::string& out, std::chrono::milliseconds wait) {
  if (!native_) return ReadStatus::kEnd;
  // A reference, so that closing the pipe below also clears the stored handle and later reads give
  // kEnd at once. In merged mode the error slot is null from the start.
  HANDLE& pipe = native_->reads[stream == Stream::kOutput ? 0 : 1];
  if (pipe == nullptr) return ReadStatus::kEnd;
  // Anonymous pipes cannot be waited on; poll the byte count instead.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    DWORD available = 0;
    // Fails once the pipe is empty and every write end is closed, which is the normal end of the
    // stream.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      CloseIfOpen(pipe);
      return ReadStatus::kEnd;
    }
    if (available > 0) {
      char buffer[4096];
      DWORD count = 0;
      // Asking for no more than is there keeps ReadFile from blocking. With 10000 bytes waiting,
      // three calls deliver 4096, 4096 and 1808.
      const DWORD wanted = available < sizeof buffer ? available : sizeof buffer;
      if (!ReadFile(pipe, buffer, wanted, &count, nullptr) || count == 0) {
        CloseIfOpen(pipe);
        return ReadStatus::kEnd;
      }
      out.append(buffer, count);
      return ReadStatus::kData;
    }
    // Checked after the peek, so a wait of 0 still looks once.
    if (std::chrono::steady_clock::now() >= deadline) return ReadStatus::kNoData;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<ProcessHandle> StartProcess(const ProcessOptions& options) {
  const std::wstring program = options.program.wstring();
  std::wstring commandLine;
  AppendQuoted(commandLine, program);
  if (!options.verbatimArguments.empty()) {
    commandLine += L' ';
    commandLine += ToWide(options.verbatimArguments);
  } else {
    for (const std::string& argument : options.arguments) {
      commandLine += L' ';
      AppendQuoted(commandLine, ToWide(argument));
    }
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outputRead = nullptr, outputWrite = nullptr, errorRead = nullptr, errorWrite = nullptr;
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
  const bool separate = options.output == OutputMode::kSeparate;
  const bool discarded = options.output == OutputMode::kDiscarded;
  auto closeAll = [&] {
    CloseIfOpen(outputRead);
    CloseIfOpen(outputWrite);
    CloseIfOpen(errorRead);
    CloseIfOpen(errorWrite);
    CloseIfOpen(input);
  };
  if (discarded) {
    outputWrite =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
  }
  if (input == INVALID_HANDLE_VALUE || outputWrite == INVALID_HANDLE_VALUE ||
      (!discarded && (!CreatePipe(&outputRead, &outputWrite, &inheritable, 0) ||
                      !SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0))) ||
      (separate && (!CreatePipe(&errorRead, &errorWrite, &inheritable, 0) ||
                    !SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0)))) {
    closeAll();
    return std::nullopt;
  }

  // Only the child's own ends of its pipes are inherited, never another
  // inheritable handle that some other thread of the host has open.
  std::vector<HANDLE> inherited{input, outputWrite};
  if (separate) inherited.push_back(errorWrite);
  HandleList handleList(std::move(inherited));
  if (!handleList.ready()) {
    closeAll();
    return std::nullopt;
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = outputWrite;
  startup.StartupInfo.hStdError = separate ? errorWrite : outputWrite;
  startup.lpAttributeList = handleList.get();

  // Suspended until it sits in its job, so not even an early child escapes.
  DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT;
  if (options.endWithThisProcess) flags |= CREATE_SUSPENDED;
  const std::wstring folder = options.workingFolder.wstring();
  std::wstring environment = EnvironmentBlock(options);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                      environment.empty() ? nullptr : environment.data(), folder.empty() ? nullptr : folder.c_str(),
                      &startup.StartupInfo, &info)) {
    closeAll();
    return std::nullopt;
  }
  CloseIfOpen(outputWrite);
  CloseIfOpen(errorWrite);
  CloseIfOpen(input);

  auto native = std::make_unique<ProcessHandle::Native>();
  native->process = info.hProcess;
  native->thread = info.hThread;
  native->reads[0] = outputRead;
  native->reads[1] = errorRead;
  if (options.endWithThisProcess) {
    native->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    const bool inJob =
        native->job != nullptr &&
        SetInformationJobObject(native->job, JobObjectExtendedLimitInformation, &limits,
                                sizeof limits) &&
        AssignProcessToJobObject(native->job, info.hProcess);
    if (!inJob) {
      // A child that could outlive the plugin is not started at all.
      TerminateProcess(info.hProcess, 1);
      return std::nullopt;
    }
    ResumeThread(info.hThread);
  }
  return ProcessHandle(std::move(native));
}

ProcessOptions ShellCommand(const std::string& command) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ProcessOptions options;
  // The length check rejects both failure (0) and a buffer that is too small; the program then
  // stays empty.
  if (length > 0 && length < MAX_PATH) options.program = std::filesystem::path(system) / L"cmd.exe";
  // Goes in unquoted because cmd.exe parses its own tail: `ver` gives /c ver after the program's
  // path.
  options.verbatimArguments = "/c " + command;
  return options;
}

}  // namespace orvantis::platform
