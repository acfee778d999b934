// A child program for the process tests. It runs its arguments as commands,
// one after another:
//   out TEXT | err TEXT   write TEXT to standard output | error
//   flood N               write N bytes to standard output, then N to error
//   args                  write every following argument as "[arg]\n", then exit 0
//   pid                   write its own process id and a newline
//   cwd                   write its working folder and a newline
//   spawn                 start a copy of itself running "sleep" and write its id
//   env NAME              write the variable's value (or "<unset>") and a newline
//   set N                 signal the event whose handle value is N, if it has one
//   exit N                exit with code N
//   sleep                 wait forever
// Output is UTF-8 and unbuffered, so merged streams keep their order.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

void Write(DWORD stream, const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

DWORD SpawnSleeper() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &info)) {
    return 0;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return info.dwProcessId;
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::vector<std::wstring> args(argv + 1, argv + count);
  LocalFree(argv);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& command = args[i];
    const bool hasValue = i + 1 < args.size();
    if (command == L"out" && hasValue) {
      Write(STD_OUTPUT_HANDLE, Utf8(args[++i]));
    } else if (command == L"flood" && hasValue) {
      const std::string block(64 * 1024, 'x');
      for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        for (long left = std::wcstol(args[i + 1].c_str(), nullptr, 10); left > 0;
             left -= static_cast<long>(block.size())) {
          Write(stream,
                block.substr(0, static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())))));
        }
      }
      ++i;
    } else if (command == L"err" && hasValue) {
      Write(STD_ERROR_HANDLE, Utf8(args[++i]));
    } else if (command == L"args") {
      for (++i; i < args.size(); ++i) {
        std::string line(1, '[');
        line += Utf8(args[i]);
        line += "]\n";
        Write(STD_OUTPUT_HANDLE, line);
      }
      return 0;
    } else if (command == L"pid") {
      Write(STD_OUTPUT_HANDLE, std::to_string(GetCurrentProcessId()) + "\n");
    } else if (command == L"cwd") {
      wchar_t folder[MAX_PATH] = {};
      GetCurrentDirectoryW(MAX_PATH, folder);
      Write(STD_OUTPUT_HANDLE, Utf8(folder) + "\n");
    } else if (command == L"spawn") {
      Write(STD_OUTPUT_HANDLE, std::to_string(SpawnSleeper()) + "\n");
    } else if (command == L"env" && hasValue) {
      wchar_t value[1024] = {};
      const DWORD length = GetEnvironmentVariableW(args[++i].c_str(), value, 1024);
      Write(STD_OUTPUT_HANDLE, (length == 0 ? std::string("<unset>") : Utf8(value)) + "\n");
    } else if (command == L"set" && hasValue) {
      SetEvent(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::stoull(args[++i]))));
    } else if (command == L"exit" && hasValue) {
      return std::stoi(args[++i]);
    } else if (command == L"sleep") {
      Sleep(INFINITE);
    } else {
      return 100;
    }
  }
  return 0;
}
