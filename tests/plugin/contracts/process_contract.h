#pragma once
// What the process helpers promise on every system, as one suite each
// system's test program instantiates with its own child programs:
//   INSTANTIATE_TEST_SUITE_P(Posix, ProcessContract, ::testing::Values(&kPosixChildren));

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plugin/platform/process.h"

namespace orvantis::testing {

// Children that do one thing each, as this system starts them.
struct ChildPrograms {
  // Ends with `code`.
  platform::ProcessOptions (*exitsWith)(int code);
  // Writes "first" to its output, "second" to its error, "third" to its output.
  platform::ProcessOptions (*writesFirstSecondThird)();
  // Writes `text` to its output, then ends with `code`.
  platform::ProcessOptions (*printsThenExits)(const std::string& text, int code);
  // Writes `bytes` bytes to its output and as many to its error, then ends with `code`.
  platform::ProcessOptions (*floodsThenExits)(int bytes, int code);
  // Writes its process id and a line break, then runs until it is ended.
  platform::ProcessOptions (*printsIdThenRuns)();
  // A program path where there is none.
  platform::ProcessOptions (*missingProgram)();
  // Whether the process `id` has ended, waiting up to `within`.
  bool (*endsWithin)(unsigned long id, std::chrono::milliseconds within);
  // A deadline the child starts well within, on this system.
  std::chrono::milliseconds shortDeadline;
};

class ProcessContract : public ::testing::TestWithParam<const ChildPrograms*> {
 protected:
  const ChildPrograms& children() const { return *GetParam(); }
};

}  // namespace orvantis::testing
