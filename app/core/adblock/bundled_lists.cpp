#include "app/core/adblock/bundled_lists.h"

#include <array>

namespace orvantis::adblock {

std::span<const PinnedList> bundledAdBlockLists() {
  // Pinned here rather than computed by the build, so that a list changed on
  // disk or in the resources is refused; make-lists.sh prints new digests.
  static const std::array<PinnedList, 3> lists = {
      PinnedList{QStringLiteral(":/adblock/easylist-domains.hosts"),
                 "cc810ce8ce5b70d2510ff20b16283f2852601dbcc7c34cfbbca40a9147fb7b06"},
      PinnedList{QStringLiteral(":/adblock/easyprivacy-domains.hosts"),
                 "533f67c0766ce47fa784650116ab78b14ffde2d74c01b8e36e6dfae2083ad0ba"},
      PinnedList{QStringLiteral(":/adblock/urlhaus-online-domains.hosts"),
                 "02d7263ac03291ae1575ce93fb2a353b2bc05fec88a373130c7c09febe4dacc0"},
  };
  return lists;
}

}  // namespace orvantis::adblock
