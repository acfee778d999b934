#pragma once
// The person's ad blocking: on or off, and the names never blocked. Kept in
// the preferences as {"enabled": bool, "exceptions": [sorted names]}.

#include <set>
#include <string>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::adblock {

inline constexpr char kAdBlockPreferenceKey[] = "orvantis.adblock.v1";

struct AdBlockSettings {
  static constexpr std::size_t kExceptionLimit = 200;

  bool enabled = false;
  std::set<std::string> exceptions;  // normalised names

  // Re-reads the store's file; nothing stored gives the defaults. A stored
  // value of another form is recorded (storage, failed, read) and throws
  // AdBlockUnavailable.
  static AdBlockSettings load(PreferencesStore& store);

  // Whether the store says, even in a value of the wrong form, that ad
  // blocking is off: nothing stored, or an object whose "enabled" is false.
  static bool storedAsOff(const PreferencesStore& store);

  // Throws AdBlockFormatError "Too many AdBlock exceptions" past the limit. A
  // refused write re-reads the file, is recorded (storage, failed, write) and
  // throws AdBlockUnavailable.
  void save(PreferencesStore& store) const;

  friend bool operator==(const AdBlockSettings&, const AdBlockSettings&) = default;
};

}  // namespace orvantis::adblock
