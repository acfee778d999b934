#pragma once
// The folders the product was installed into, where its outside programs
// (the core, tun2socks) may be found: the plugin's folder, then the running
// program's. Never the current folder or any other.

#include <filesystem>
#include <vector>

namespace orvantis::platform {

std::vector<std::filesystem::path> InstallFolders();

}  // namespace orvantis::platform
