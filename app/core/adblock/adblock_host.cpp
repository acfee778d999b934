/*
 * Brings a host name to one comparable form or rejects it by exception. The text is trimmed,
 * lowered and freed of one trailing dot, and only then measured and checked label by label, so the
 * limits apply to the form that is returned. Everything works on ASCII bytes, independent of the
 * locale.
 */
#include "app/core/adblock/adblock_host.h"

#include <algorithm>

#include "app/core/adblock/adblock_errors.h"

namespace orvantis::adblock {
namespace {

// Exclusive: 253 characters is the longest name accepted.
constexpr std::size_t kNameLimit = 254;
constexpr std::size_t kLabelLimit = 63;

// Bytes outside ASCII fail here, so an international name passes only in its xn-- form.
bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// ^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$, written out: this runs for every
// name of the bundled lists.
bool isLabel(std::string_view label) {
  if (label.empty() || label.size() > kLabelLimit) return false;
  if (!isLowerAlnum(label.front()) || !isLowerAlnum(label.back())) return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return isLowerAlnum(c) || c == '-'; });
}

// True for an empty label too; the caller has rejected those by then.
bool allDigits(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isAdBlockSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string normalizeAdBlockHost(std::string_view text) {
  while (!text.empty() && isAdBlockSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAdBlockSpace(text.back())) text.remove_suffix(1);
  std::string name(text);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // Only one dot goes. "a.com.." becomes "a.com.", whose last label is empty and is refused below.
  if (!name.empty() && name.back() == '.') name.pop_back();
  const auto invalid = [] { return AdBlockFormatError("Invalid AdBlock hostname"); };
  if (name.size() >= kNameLimit) throw invalid();
  int labels = 0;
  bool named = false;
  std::string_view rest = name;
  while (true) {
    const std::size_t dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    if (!isLabel(label)) throw invalid();
    ++labels;
    named = named || !allDigits(label);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (labels < 2 || !named) throw invalid();
  return name;
}

}  // namespace orvantis::adblock
