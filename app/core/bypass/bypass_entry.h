#pragma once
// One entry of the person's list of sites kept outside the tunnel: a host
// name, or a network written strictly as "a.b.c.d/p" (prefix 8 to 32, host
// bits zero, no leading zeros); a bare address stands for its /32. The
// networks go to the plugin as routes, so nothing looser passes.

#include <QString>

#include <optional>

namespace orvantis::bypass {

struct BypassEntry {
  enum class Kind { network, hostName };
  Kind kind;
  QString text;  // the canonical network, or the lower-case name

  friend bool operator==(const BypassEntry&, const BypassEntry&) = default;
};

// Trimmed and lower-cased first; none for anything that is neither (four
// dotted numbers with one above 255 included: a mistyped address, not a name).
std::optional<BypassEntry> readBypassEntry(const QString& text);

}  // namespace orvantis::bypass
