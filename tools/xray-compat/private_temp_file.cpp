/*
 * Writes contents to a uniquely named file and ties the file's life to the object: the constructor
 * creates and fills it, the destructor deletes it.
 */
#include "tools/xray-compat/private_temp_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orvantis::xray_compat {
namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take fewer bytes than offered; the rest goes in the next round.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

PrivateTempFile::PrivateTempFile(std::string_view prefix, std::string_view suffix,
                                 std::string_view contents) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = (tmpdir != nullptr && *tmpdir != '\0') ? tmpdir : "/tmp";
  pattern.append("/").append(prefix).append("XXXXXX").append(suffix);
  // mkstemps creates the file with mode 0600.
  const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    throw std::runtime_error("cannot create a file in " + pattern.substr(0, pattern.rfind('/')) +
                             ": " + std::strerror(errno));
  }
  path_ = pattern;
  const bool written = WriteAll(fd, contents);
  // close may change errno, so the reason for a failed write is kept first.
  const int write_errno = errno;
  close(fd);
  if (!written) {
    // A constructor that throws gets no destructor call, so the file is removed here.
    unlink(path_.c_str());
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(write_errno));
  }
}

PrivateTempFile::~PrivateTempFile() { unlink(path_.c_str()); }

}  // namespace orvantis::xray_compat
