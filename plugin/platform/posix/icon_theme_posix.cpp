// An application entry's icon as PNG bytes, from the hicolor theme or pixmaps.

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "plugin/platform/posix/program_sources.h"

namespace orvantis::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestIcon = 1024 * 1024;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Large enough to look sharp, small enough to send: the sizes in the order tried.
constexpr std::array<std::string_view, 10> kSizes = {"256x256", "128x128", "96x96", "64x64", "48x48",
                                                     "32x32",   "24x24",   "22x22", "16x16", "512x512"};

std::vector<std::uint8_t> PngFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {};
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size < kPngSignature.size() || size > kLargestIcon) return {};
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() != size || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) return {};
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ThemeIconPng(std::string_view icon, const std::vector<fs::path>& dataFolders) {
  if (icon.empty()) return {};
  const fs::path given(icon);
  if (given.is_absolute()) return given.extension() == ".png" ? PngFile(given) : std::vector<std::uint8_t>{};
  if (icon.find('/') != std::string_view::npos) return {};
  // A name is meant without extension; one written with it still finds its file.
  const std::string name = given.extension() == ".png" ? given.stem().string() : std::string(icon);
  for (const fs::path& folder : dataFolders) {
    for (std::string_view size : kSizes) {
      std::vector<std::uint8_t> bytes = PngFile(folder / "icons" / "hicolor" / size / "apps" / (name + ".png"));
      if (!bytes.empty()) return bytes;
    }
  }
  for (const fs::path& folder : dataFolders) {
    std::vector<std::uint8_t> bytes = PngFile(folder / "pixmaps" / (name + ".png"));
    if (!bytes.empty()) return bytes;
  }
  return {};
}

}  // namespace orvantis::platform
