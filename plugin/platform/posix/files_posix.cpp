/*
 * Provides a folder for the current user alone, file writers that refuse a symlink as the last
 * path component, and the folder this library was loaded from. OpenPrivateFolder picks a path,
 * creates it if needed, then lets Check judge what is really there, so callers must look at the
 * check as well as the path. Both writers share WriteAll and report success only when all bytes
 * were written and close succeeded.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "plugin/platform/files.h"

namespace orvantis::platform {
namespace {

std::optional<std::filesystem::path> AbsoluteFolder(const char* variable) {
  if (const char* folder = std::getenv(variable); folder != nullptr && folder[0] == '/') {
    return std::filesystem::path(folder);
  }
  return std::nullopt;
}

// lstat, not stat: a link planted under our name must not lead elsewhere.
FolderCheck Check(const std::filesystem::path& folder) {
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0) return FolderCheck::kCannotCreate;
  if (S_ISLNK(status.st_mode)) return FolderCheck::kSymlink;
  if (!S_ISDIR(status.st_mode)) return FolderCheck::kNotAFolder;
  if (status.st_uid != geteuid()) return FolderCheck::kForeignOwner;
  // Any permission bit for group or others fails: 0700 passes, 0750 does not.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) return FolderCheck::kOpenToOthers;
  return FolderCheck::kPrivate;
}

// A write may take only part of the content, so the loop resumes at the offset reached: with 4 of
// 10 bytes taken, the next call offers 6.
bool WriteAll(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t count = write(fd, content.data() + written, content.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  return written == content.size();
}

}  // namespace

PrivateFolder OpenPrivateFolder(std::string_view name) {
  PrivateFolder result;
  // The runtime folder is the user's own already; the shared temporary
  // folder needs a name per user so users never meet in one folder.
  if (std::optional<std::filesystem::path> runtime = AbsoluteFolder("XDG_RUNTIME_DIR")) {
    result.path = *runtime / name;
  } else {
    result.path = AbsoluteFolder("TMPDIR").value_or("/tmp") / (std::string(name) + "-" + std::to_string(geteuid()));
  }
  // EEXIST goes on to Check, because mkdir says nothing about the type, owner or mode of what
  // already exists.
  if (mkdir(result.path.c_str(), 0700) != 0 && errno != EEXIST) return result;
  result.check = Check(result.path);
  return result;
}

std::optional<std::filesystem::path> PluginFolder() {
  Dl_info info{};
  // The function's own address leads dladdr to the module that contains it, which need not be the
  // main program.
  if (dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr) {
    return std::nullopt;
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  if (error) return std::nullopt;
  return file.parent_path();
}

bool WritePrivateFile(const std::filesystem::path& path, std::string_view content) {
  // O_EXCL makes an existing path a failure, so nothing is overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool complete = WriteAll(fd, content);
  return close(fd) == 0 && complete;
}

bool AppendToPrivateFile(const std::filesystem::path& path, std::string_view content) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // There is no O_CREAT above, so a missing file fails; fsync makes success mean the data was
  // flushed.
  const bool complete = WriteAll(fd, content) && fsync(fd) == 0;
  return close(fd) == 0 && complete;
}

std::filesystem::path CoreProgramName() { return "xray"; }

}  // namespace orvantis::platform
