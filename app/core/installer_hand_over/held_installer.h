#pragma once
// The downloaded installer, opened once more and hashed through the handle
// that is then kept until the installer has started: what starts is the file
// that was checked. On Windows the handle denies writing and deleting to
// everyone else while it is open; on Linux the attempt folder's owner-only
// permissions keep others out and the handle pins the checked inode.
//
// `HeldInstaller` is move-only; destruction closes the handle. Standard
// library and the system's own API only, so the Windows build of this part
// runs in the plugin's cross-compiled tests as well.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvantis::installer {

class HeldInstaller {
 public:
  struct Native;

  // None unless `path` is absolute and names a regular file (not a link) of
  // this user with exactly `size` bytes whose SHA-256 in lower-case hex is
  // `sha256`.
  static std::optional<HeldInstaller> open(const std::filesystem::path& path, std::int64_t size,
                                           const std::string& sha256);

  HeldInstaller(HeldInstaller&& other) noexcept;
  HeldInstaller& operator=(HeldInstaller&& other) noexcept;
  HeldInstaller(const HeldInstaller&) = delete;
  HeldInstaller& operator=(const HeldInstaller&) = delete;
  ~HeldInstaller();

  const std::filesystem::path& path() const { return path_; }

 private:
  HeldInstaller(std::filesystem::path path, std::unique_ptr<Native> native);

  std::filesystem::path path_;
  std::unique_ptr<Native> native_;
};

// Lower-case hex of 32 digest bytes.
std::string hexOf(const unsigned char* digest, std::size_t length);

}  // namespace orvantis::installer
