/*
 * Matches the first output line against one pattern and builds both banner lines from its two
 * captures.
 */
#include "tools/xray-compat/version_text.h"

#include <regex>

namespace orvantis::xray_compat {

std::optional<std::string> XrayVersionText(std::string_view v2ray_version_output) {
  const std::string_view first_line = v2ray_version_output.substr(0, v2ray_version_output.find('\n'));
  // The greedy .* runs past "(user)", so group 2 is the final parentheses; \s* tolerates a
  // trailing carriage return.
  static const std::regex kBanner(R"(^V2Ray \d+\.(\d+)\.\d+ .*(\([^()]*\))\s*$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(first_line.begin(), first_line.end(), match, kBanner)) {
    return std::nullopt;
  }
  return "Xray 1.8." + match[1].str() + " (Xray, Penetrates Everything.) Custom " + match[2].str() +
         "\nA unified platform for anti-censorship.\n";
}

}  // namespace orvantis::xray_compat
