#pragma once
// Whether the system starts the program at sign-in (the Run entry on
// Windows, an XDG autostart entry on Linux).

#include <QCoroTask>

namespace orvantis::startup {

class Autostart {
 public:
  virtual ~Autostart() = default;

  // False when the entry is missing, and for every failure.
  virtual QCoro::Task<bool> get() = 0;
  // True when the system entry now matches the request.
  virtual QCoro::Task<bool> set(bool enabled) = 0;
};

}  // namespace orvantis::startup
