#pragma once
// Path stability: how often sessions on a server path went silent (stalls)
// or broke off (drops), as counted here and as the service reports it.

#include <QString>

#include <map>
#include <optional>
#include <string_view>

namespace orvantis::probes {

struct PathStability {
  int sessions = 0;
  int stalls = 0;
  int drops = 0;

  PathStability plus(const PathStability& more) const {
    return {sessions + more.sessions, stalls + more.stalls, drops + more.drops};
  }
  bool empty() const { return sessions == 0 && stalls == 0 && drops == 0; }
  bool operator==(const PathStability&) const = default;
};

using StabilityMap = std::map<QString, PathStability>;

// Node name, U+0000, protocol label.
QString pathKey(const QString& node, const QString& protocol);

// The local store's text: an object from path key to {"s", "t", "d"}. Text
// that is not such an object, or holds a value of the wrong type, reads as empty.
StabilityMap decodeLocal(std::string_view text);
std::string encodeLocal(const StabilityMap& map);

// The service's answer: a list, or an object whose "paths" is a list, of
// {"node", "protocol", "sessions", "stalls", "drops"} (counts absent = 0).
// Reading stops at the first malformed element, keeping what came before.
StabilityMap parseRemoteStability(std::string_view text);

// Local counts once they rest on more than two sessions; else the service's.
class StabilityView {
 public:
  StabilityView(StabilityMap local, StabilityMap remote) : local_(std::move(local)), remote_(std::move(remote)) {}

  std::optional<PathStability> forPath(const QString& key) const;

 private:
  StabilityMap local_;
  StabilityMap remote_;
};

}  // namespace orvantis::probes
