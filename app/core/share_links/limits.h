#pragma once
// Bounds on what a subscription may make us hold or emit.

#include <cstddef>

namespace orvantis::links {

inline constexpr std::size_t kMaxSubscriptionBytes = 4 * 1024 * 1024;
// Entries beyond this are ignored.
inline constexpr std::size_t kMaxEntries = 1000;
// A whole share link; long xhttp or vmess links stay well below it.
inline constexpr std::size_t kMaxLinkBytes = 8 << 10;
inline constexpr std::size_t kMaxFieldBytes = 2048;
// Longer remarks are cut at a character boundary rather than rejected.
inline constexpr std::size_t kMaxRemarkBytes = 256;

}  // namespace orvantis::links
