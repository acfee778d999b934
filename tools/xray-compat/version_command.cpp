/*
 * Runs the real core and prints its banner rewritten as xray's; on failure stdout stays empty and
 * the exit code is 1.
 */
#include <iostream>

#include "tools/xray-compat/captured_run.h"
#include "tools/xray-compat/commands.h"
#include "tools/xray-compat/v2ray_paths.h"
#include "tools/xray-compat/version_text.h"

namespace orvantis::xray_compat {

int ShowVersionCommand() {
  const auto run = RunCaptured({kV2rayPath, "-version"});
  // The null test comes first because exit_code is readable only when run holds a result.
  if (!run || run->exit_code != 0) {
    std::cerr << "xray: cannot run " << kV2rayPath << " -version\n";
    return 1;
  }
  const auto text = XrayVersionText(run->out);
  if (!text) {
    std::cerr << "xray: unrecognised output of " << kV2rayPath << " -version\n";
    return 1;
  }
  std::cout << *text;
  return 0;
}

}  // namespace orvantis::xray_compat
