/*
 * Finds the running executable through the /proc/self/exe link; an empty string means the link
 * could not be read.
 */
#include "plugin/platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace orvantis::platform {

std::string CurrentExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace orvantis::platform
