#pragma once
// The lists bundled with the program (lists/, made by
// tools/adblock-lists/make-lists.sh) as Qt resources, with their digests.

#include <span>

#include "app/core/adblock/adblock_filter.h"

namespace orvantis::adblock {

// EasyList's, EasyPrivacy's and URLhaus' host names, in this order. The
// resources come with the orvantis_adblock_lists library.
std::span<const PinnedList> bundledAdBlockLists();

}  // namespace orvantis::adblock
