// `xray` on top of Debian's v2ray 4.x: accepts the xray command lines the
// plugin uses and runs the real v2ray or v2ctl underneath.

#include <iostream>
#include <string>
#include <vector>

#include "tools/xray-compat/command_line.h"
#include "tools/xray-compat/commands.h"

namespace xc = orvantis::xray_compat;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto command = xc::ParseCommandLine(args);
  if (!command) {
    std::cerr << "usage: xray -config FILE\n"
                 "       xray -version | xray version\n"
                 "       xray api statsquery -s HOST:PORT [-pattern PATTERN]\n"
                 "       xray api statsquery -server=HOST:PORT [-pattern PATTERN]\n";
    return 2;
  }
  if (const auto* run = std::get_if<xc::RunConfig>(&*command)) return xc::RunConfigCommand(*run);
  if (const auto* query = std::get_if<xc::QueryStats>(&*command)) return xc::QueryStatsCommand(*query);
  return xc::ShowVersionCommand();
}
