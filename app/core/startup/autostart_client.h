#pragma once
// Whether the system starts the program at sign-in, as the plugin reads and
// writes it (the Run entry on Windows, an XDG autostart entry on Linux).

#include <QCoroTask>

namespace orvantis::host {
class MethodChannel;
}

namespace orvantis::startup {

class AutostartClient {
 public:
  explicit AutostartClient(host::MethodChannel& channel) : channel_(channel) {}

  // False when the entry is missing, and for every failure of the plugin.
  QCoro::Task<bool> get();
  // True when the system entry now matches the request.
  QCoro::Task<bool> set(bool enabled);

 private:
  host::MethodChannel& channel_;
};

}  // namespace orvantis::startup
