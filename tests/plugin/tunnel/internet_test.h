#pragma once
// The fixture of the tests in the small internet (test_internet.h): one
// internet and one isolated environment per test program, a refusal to run
// in the machine's own namespace, and the namespace's network as it was
// before each test, when the internet still saw the client itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/plugin/tunnel/test_internet.h"

namespace orvantis::testing {

class InternetTest : public ::testing::Test {
 protected:
  static const std::filesystem::path& Root();
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static TestInternet& internet() { return *internet_; }
  std::string before_;

 private:
  static std::unique_ptr<TestInternet> internet_;
};

}  // namespace orvantis::testing
