/*
 * Opens the installer once and makes the later checks through that descriptor rather than the
 * path. Metadata comes first, then the full read for the SHA-256, so a wrong size costs no
 * hashing. A refusal destroys the local Native and closes the descriptor; success moves it into
 * the returned object, which keeps it open.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {

struct HeldInstaller::Native {
  int descriptor = -1;
  // Zero is a valid descriptor, so -1 marks one that was not opened.
  ~Native() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

namespace {

// Reads from the current offset to the end, so the descriptor must not have been read before.
std::optional<std::string> sha256Of(int descriptor) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::array<unsigned char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t read = ::read(descriptor, buffer.data(), buffer.size());
    if (read < 0) return std::nullopt;
    if (read == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(read)) != 1) return std::nullopt;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
  return hexOf(digest.data(), length);
}

}  // namespace

HeldInstaller::HeldInstaller(std::filesystem::path path, std::unique_ptr<Native> native)
    : path_(std::move(path)), native_(std::move(native)) {}
// Defaulted here, where Native is complete, because unique_ptr must be able to delete it.
HeldInstaller::HeldInstaller(HeldInstaller&& other) noexcept = default;
HeldInstaller& HeldInstaller::operator=(HeldInstaller&& other) noexcept = default;
HeldInstaller::~HeldInstaller() = default;

std::optional<HeldInstaller> HeldInstaller::open(const std::filesystem::path& path, std::int64_t size,
                                                 const std::string& sha256) {
  if (!path.is_absolute()) return std::nullopt;
  auto native = std::make_unique<Native>();
  // O_NOFOLLOW: a link put in the file's place is refused, not followed.
  native->descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (native->descriptor < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(native->descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
      status.st_size != size) {
    return std::nullopt;
  }
  // An empty optional differs from every string, so a failed hash is refused too.
  if (sha256Of(native->descriptor) != sha256) return std::nullopt;
  return HeldInstaller(path, std::move(native));
}

}  // namespace orvantis::installer
