/*
 * Reads and replaces whole files in binary mode; failed writes throw.
 */
#include "tools/devservice/private_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvantis::devservice {

namespace fs = std::filesystem;

void writePrivateFile(const fs::path& path, const std::string& content) {
  fs::path temporary = path;
  // The temporary file sits beside the target, so the rename stays on one file system.
  temporary += ".partial";
  {
    std::ofstream create(temporary, std::ios::binary | std::ios::trunc);
    if (!create) throw std::runtime_error("cannot create " + temporary.string());
  }
  // Narrowed before the content goes in.
  fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Forces buffered bytes out so that a full disk is noticed before the rename.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

// None means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace orvantis::devservice
