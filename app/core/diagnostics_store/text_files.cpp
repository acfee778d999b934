/*
 * Reads a file whole and cuts text into its finished lines.
 */
#include "app/core/diagnostics_store/text_files.h"

#include <fstream>
#include <iterator>

namespace orvantis {

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The views point into the caller's buffer, which must outlive them. "a\nb" gives only "a";
// "a\n\n" gives "a" and an empty line.
std::vector<std::string_view> completeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace orvantis
