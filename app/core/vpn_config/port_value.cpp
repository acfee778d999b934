/*
 * Reads a port in two steps: a JSON number or digit string becomes an integer, then the range 1 to
 * 65535 is applied.
 */
#include "app/core/vpn_config/port_value.h"

#include <charconv>
#include <string>

namespace orvantis::vpn {
namespace {

constexpr long long kHighestPort = 65535;

std::optional<long long> integerOf(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    // Unsigned values beyond the signed range are not ports anyway.
    if (value.is_number_unsigned() && value.get<unsigned long long>() > kHighestPort) return std::nullopt;
    return value.get<long long>();
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  // The digits-only test refuses signs, spaces and fractions, so "+443" and "443.0" give none,
  // while "0443" gives 443.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  long long number = 0;
  // Digits alone can still overflow long long; from_chars then reports an error and the result is
  // none.
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc{}) return std::nullopt;
  return number;
}

}  // namespace

std::optional<int> portValue(const nlohmann::ordered_json& value) {
  const std::optional<long long> number = integerOf(value);
  if (!number || *number < 1 || *number > kHighestPort) return std::nullopt;
  return static_cast<int>(*number);
}

}  // namespace orvantis::vpn
