#pragma once

// The records an action adds to the plugin's diagnostics log. The log keeps
// the same record at most once per 5 s, so a program should check records in
// one test only, before anything else in it reports.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/system/native_diagnostics.h"
#include "tests/plugin/system/log_files.h"

namespace orvantis::testing {

using Records = std::vector<std::string>;

// Each record without its time stamp: "source=... phase=... event=...".
inline Records RecordsAddedBy(const std::function<void()>& action) {
  static const native_diagnostics::testing::TempFolder folder;
  native_diagnostics::Configure(folder.path);
  const std::filesystem::path file = folder.path / "native-0.log";
  native_diagnostics::GlobalStore()->Flush();
  const std::size_t before = native_diagnostics::testing::ReadLines(file).size();
  action();
  native_diagnostics::GlobalStore()->Flush();
  Records records;
  const std::vector<std::string> lines = native_diagnostics::testing::ReadLines(file);
  for (std::size_t i = before; i < lines.size(); ++i) {
    records.push_back(lines[i].substr(lines[i].find(" source=") + 1));
  }
  return records;
}

}  // namespace orvantis::testing
