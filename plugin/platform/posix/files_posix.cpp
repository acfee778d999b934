#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "plugin/platform/files.h"

namespace orvantis::platform {

std::optional<std::filesystem::path> TempFolder() {
  if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && folder[0] == '/') {
    return std::filesystem::path(folder);
  }
  return std::filesystem::path("/tmp");
}

std::optional<std::filesystem::path> PluginFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr) {
    return std::nullopt;
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  if (error) return std::nullopt;
  return file.parent_path();
}

bool WritePrivateFile(const std::filesystem::path& path, std::string_view content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t count = write(fd, content.data() + written, content.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  const bool complete = written == content.size();
  return close(fd) == 0 && complete;
}

bool SetProcessEnvironment(std::string_view name, const std::filesystem::path& value) {
  return setenv(std::string(name).c_str(), value.c_str(), 1) == 0;
}

std::filesystem::path CoreProgramName() { return "xray"; }

}  // namespace orvantis::platform
