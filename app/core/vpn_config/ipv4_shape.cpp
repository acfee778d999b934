#include "app/core/vpn_config/ipv4_shape.h"

namespace orvantis::vpn {

bool isIpv4Shaped(std::string_view address) {
  int groups = 0;
  std::size_t digits = 0;
  for (const char c : address) {
    if (c >= '0' && c <= '9') {
      if (++digits > 3) return false;
    } else if (c == '.') {
      if (digits == 0 || ++groups > 3) return false;
      digits = 0;
    } else {
      return false;
    }
  }
  return groups == 3 && digits > 0;
}

}  // namespace orvantis::vpn
