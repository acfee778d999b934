/*
 * Turns the file names the compiler recorded into paths below the source root and lets through
 * only those that match one strict pattern. The path work is purely lexical and never touches the
 * disk, so it also works where the source tree does not exist. The final pattern check is the same
 * one that stored records go through when they are read back.
 */
#include "app/core/diagnostics/safe_stack.h"

#include <regex>

namespace orvantis {

namespace {

// Far longer than any path in the tree; keeps the matcher's work small.
constexpr std::size_t kLocationLengthLimit = 256;

// Folders of the sources compiled into the program; tests and tools are not.
const std::regex& locationPattern() {
  static const std::regex pattern(
      R"((app|host|channel)(/[a-z0-9_]+)+\.(cpp|h):[0-9]{1,7}:[0-9]{1,5})", std::regex::optimize);
  return pattern;
}

}  // namespace

const SourceTree& SourceTree::program() {
  static const SourceTree tree{ORVANTIS_SOURCE_ROOT, ORVANTIS_BUILD_ROOT};
  return tree;
}

std::optional<std::string> safeLocation(const DiagnosticLocation& location,
                                        const SourceTree& tree) {
  std::filesystem::path file(location.file);
  if (file.empty()) return std::nullopt;
  // A relative name counts from the build folder: "../app/core/a.cpp" with a build folder directly
  // below the source root becomes "app/core/a.cpp".
  if (file.is_relative()) file = tree.buildRoot / file;
  const std::filesystem::path relative =
      file.lexically_normal().lexically_relative(tree.sourceRoot.lexically_normal());
  // Empty means the two paths have no lexical relation, and a leading ".." means the file lies
  // outside the source root.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  std::string text = relative.generic_string() + ':' + std::to_string(location.line) + ':' +
                     std::to_string(location.column);
  if (!isSafeLocation(text)) return std::nullopt;
  return text;
}

std::vector<std::string> safeStack(const std::vector<DiagnosticLocation>& locations,
                                   const SourceTree& tree) {
  std::vector<std::string> stack;
  for (const DiagnosticLocation& location : locations) {
    // Counts accepted locations only, so rejected ones use up no place.
    if (stack.size() == kStackLimit) break;
    if (auto text = safeLocation(location, tree)) stack.push_back(std::move(*text));
  }
  return stack;
}

bool isSafeLocation(std::string_view text) {
  return text.size() <= kLocationLengthLimit &&
         std::regex_match(text.begin(), text.end(), locationPattern());
}

}  // namespace orvantis
