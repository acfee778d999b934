#pragma once
// The system's route table, one exact row at a time. A row is found by its
// destination prefix, next hop and interface together; the metric is only
// carried. Nothing here ever removes a row by destination alone.
//
// Windows: the IP Helper rows (win/system_route_table.h); Add and Remove
// answer kInvalid without calling the system for any row CheckTunnelRoute
// refuses. Linux steers with nftables instead and has no implementation.
// Tests put a fake of their own behind this interface.

#include <cstdint>

#include "plugin/platform/route_rows.h"

namespace orvantis::platform {

enum class RouteError {
  kNone,
  kExists,        // Add: the row is there already
  kNotFound,      // Remove: no such row (or no such interface any more)
  kAccessDenied,  // needs administrator rights
  kInvalid,       // the row is refused before or by the system
  kFailed,        // anything else, the interface missing on Add among it
};

struct RouteResult {
  RouteError error = RouteError::kNone;
  std::uint32_t systemError = 0;  // the system's own number (Win32 error), for the diagnostics; 0 when none was called

  bool ok() const { return error == RouteError::kNone; }
};

class RouteTable {
 public:
  virtual ~RouteTable() = default;
  virtual RouteResult Add(const RouteRow& row) = 0;
  virtual RouteResult Remove(const RouteRow& row) = 0;
  // False also when the system could not be asked.
  virtual bool Exists(const RouteRow& row) = 0;
};

}  // namespace orvantis::platform
