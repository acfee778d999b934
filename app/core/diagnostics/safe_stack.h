#pragma once

// Stack locations a record may carry: places in the program's own source
// tree, written relative to its root, so no path of any machine gets in.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/diagnostics/diagnostic_location.h"

namespace orvantis {

inline constexpr std::size_t kStackLimit = 8;

// Where the program was compiled from. The compiler names a file either with
// an absolute path or (ccache with a base folder) relative to the build folder.
struct SourceTree {
  std::filesystem::path sourceRoot;
  std::filesystem::path buildRoot;

  // The folders of this build.
  static const SourceTree& program();
};

// "app/core/vpn/vpn_controller.cpp:120:7" for a location in the program's
// own folders (app, host, channel), none for anything else.
std::optional<std::string> safeLocation(const DiagnosticLocation& location,
                                        const SourceTree& tree = SourceTree::program());

// The first kStackLimit safe locations, in order.
std::vector<std::string> safeStack(const std::vector<DiagnosticLocation>& locations,
                                   const SourceTree& tree = SourceTree::program());

// Whether text is exactly one location as safeLocation writes it.
bool isSafeLocation(std::string_view text);

}  // namespace orvantis
