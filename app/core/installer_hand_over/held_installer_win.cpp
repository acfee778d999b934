/*
 * Opens the installer once and checks attributes, size and SHA-256 through that one handle, with
 * hashing done by the system's CNG library. The checks run from cheap to costly, and the file is
 * read in full only when its size fits. A refusal closes the handle with the local Native; success
 * moves it into the returned object, which keeps the sharing limits in force.
 */
#include <windows.h>
// bcrypt.h needs the types windows.h declares.
#include <bcrypt.h>

#include <array>
#include <utility>

#include "app/core/installer_hand_over/held_installer.h"

namespace orvantis::installer {

struct HeldInstaller::Native {
  HANDLE file = INVALID_HANDLE_VALUE;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so that is the value to test.
  ~Native() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

namespace {

struct HashHandles {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The hash goes before the provider it was created from; null members are skipped, so a
  // half-finished setup is released correctly.
  ~HashHandles() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

std::optional<std::string> sha256Of(HANDLE file) {
  HashHandles handles;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handles.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !BCRYPT_SUCCESS(BCryptCreateHash(handles.algorithm, &handles.hash, nullptr, 0, nullptr, 0, 0))) {
    return std::nullopt;
  }
  std::array<unsigned char, 64 * 1024> buffer{};
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return std::nullopt;
    // A successful read of zero bytes is the end of the file.
    if (read == 0) break;
    if (!BCRYPT_SUCCESS(BCryptHashData(handles.hash, buffer.data(), read, 0))) return std::nullopt;
  }
  // SHA-256 yields 32 bytes, and BCryptFinishHash requires the buffer size to match.
  std::array<unsigned char, 32> digest{};
  if (!BCRYPT_SUCCESS(BCryptFinishHash(handles.hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    return std::nullopt;
  }
  return hexOf(digest.data(), digest.size());
}

}  // namespace

HeldInstaller::HeldInstaller(std::filesystem::path path, std::unique_ptr<Native> native)
    : path_(std::move(path)), native_(std::move(native)) {}
HeldInstaller::HeldInstaller(HeldInstaller&& other) noexcept = default;
HeldInstaller& HeldInstaller::operator=(HeldInstaller&& other) noexcept = default;
HeldInstaller::~HeldInstaller() = default;

std::optional<HeldInstaller> HeldInstaller::open(const std::filesystem::path& path, std::int64_t size,
                                                 const std::string& sha256) {
  if (!path.is_absolute()) return std::nullopt;
  auto native = std::make_unique<Native>();
  // Sharing only reading: nobody may write, rename or delete the file while
  // it is held, and the installer's own start (a read) still works. A
  // reparse point is opened as itself, so a link in its place is refused.
  native->file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (native->file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  LARGE_INTEGER length{};
  if (!GetFileInformationByHandle(native->file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      !GetFileSizeEx(native->file, &length) || length.QuadPart != size) {
    return std::nullopt;
  }
  // An empty optional differs from every string, so a failed hash is refused too.
  if (sha256Of(native->file) != sha256) return std::nullopt;
  return HeldInstaller(path, std::move(native));
}

}  // namespace orvantis::installer
