#pragma once
// One function per command line; each returns the process exit code.

#include "tools/xray-compat/command_line.h"

namespace orvantis::xray_compat {

int RunConfigCommand(const RunConfig& command);
int ShowVersionCommand();
int QueryStatsCommand(const QueryStats& command);

}  // namespace orvantis::xray_compat
