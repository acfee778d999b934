// The main of every Windows test program. Wine hands a process that dies of
// an unhandled exception (a stub it lacks, a crash) to its debugger, which
// ends it with exit code 0, so CTest would count the crash as a pass: the
// filter ends such a process with a failure code of its own instead.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI EndAsFailed(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "unhandled exception 0x%08lx\n", exception->ExceptionRecord->ExceptionCode);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(EndAsFailed);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
