// Starts `process_probe sleep` the way the plugin starts its core (in a
// kill-on-close job), writes the probe's process id and waits to be killed:
// the stand-in for a plugin process that crashes.
// Usage: job_holder <path of process_probe.exe>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "plugin/platform/process.h"

int main() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count != 2) return 2;
  orvantis::platform::ProcessOptions options;
  options.program = argv[1];
  options.arguments = {"pid", "sleep"};
  std::optional<orvantis::platform::ProcessHandle> probe = orvantis::platform::StartProcess(options);
  if (!probe) return 3;
  std::string line;
  while (line.find('\n') == std::string::npos &&
         probe->Read(orvantis::platform::Stream::kOutput, line, std::chrono::seconds(10)) ==
             orvantis::platform::ReadStatus::kData) {
  }
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  Sleep(INFINITE);
}
