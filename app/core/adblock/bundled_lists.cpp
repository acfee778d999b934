#include "app/core/adblock/bundled_lists.h"

#include <array>

namespace orvantis::adblock {

std::span<const PinnedList> bundledAdBlockLists() {
  // Pinned here rather than computed by the build, so that a list changed on
  // disk or in the resources is refused; make-lists.sh prints new digests.
  static const std::array<PinnedList, 3> lists = {
      PinnedList{QStringLiteral(":/adblock/easylist-domains.hosts"),
                 "34f3dc4042d6f4d0aa4bc6af67e19a1aec11202cfba76dbf20f74d9809d98bed"},
      PinnedList{QStringLiteral(":/adblock/easyprivacy-domains.hosts"),
                 "5bb9adc316cfcade8ceb846ef540fc21d9bbcd6f560b929f2e0bbd88e911ffd7"},
      PinnedList{QStringLiteral(":/adblock/urlhaus-online-domains.hosts"),
                 "02d7263ac03291ae1575ce93fb2a353b2bc05fec88a373130c7c09febe4dacc0"},
  };
  return lists;
}

}  // namespace orvantis::adblock
