// A file's shell icon as PNG bytes, through GDI+'s PNG encoder.

#include <windows.h>

#include <objidl.h>
#include <shellapi.h>
// GDI+ needs min/max and the COM stream types declared before it.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <mutex>
#include <optional>
#include <vector>

#include "plugin/platform/win/program_sources.h"

namespace orvantis::platform {
namespace {

constexpr int kLargestIcon = 256;

class IconHandle {
 public:
  explicit IconHandle(HICON icon) : icon_(icon) {}
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  ~IconHandle() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  HICON get() const { return icon_; }

 private:
  HICON icon_;
};

class BitmapHandle {
 public:
  explicit BitmapHandle(HBITMAP bitmap) : bitmap_(bitmap) {}
  BitmapHandle(const BitmapHandle&) = delete;
  BitmapHandle& operator=(const BitmapHandle&) = delete;
  ~BitmapHandle() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  HBITMAP get() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

class StreamHandle {
 public:
  StreamHandle() { CreateStreamOnHGlobal(nullptr, TRUE, &stream_); }
  StreamHandle(const StreamHandle&) = delete;
  StreamHandle& operator=(const StreamHandle&) = delete;
  ~StreamHandle() {
    if (stream_ != nullptr) stream_->Release();
  }
  IStream* get() const { return stream_; }

 private:
  IStream* stream_ = nullptr;
};

// GDI+ is started once for the process and stays up: icons are asked for
// from any thread and the library may not be shut down while one is encoded.
bool ImagingStarted() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

std::optional<CLSID> PngEncoder() {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return std::nullopt;
  std::vector<std::uint8_t> storage(bytes);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return std::nullopt;
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType != nullptr && std::wstring_view(encoders[i].MimeType) == L"image/png") {
      return encoders[i].Clsid;
    }
  }
  return std::nullopt;
}

// Top-down 32-bit rows of `bitmap`; empty when they cannot be read.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) return {};
  return pixels;
}

// Straight-alpha ARGB pixels of the icon: its own alpha, or its mask when
// the colour bitmap carries none (an icon of the older kind).
std::vector<std::uint32_t> IconPixels(HICON icon, int& width, int& height) {
  ICONINFO parts{};
  if (!GetIconInfo(icon, &parts)) return {};
  const BitmapHandle color(parts.hbmColor);
  const BitmapHandle mask(parts.hbmMask);
  BITMAP shape{};
  if (color.get() == nullptr || GetObjectW(color.get(), sizeof(shape), &shape) == 0) return {};
  width = shape.bmWidth;
  height = shape.bmHeight;
  if (width < 1 || height < 1 || width > kLargestIcon || height > kLargestIcon) return {};
  std::vector<std::uint32_t> pixels = Pixels(color.get(), width, height);
  if (pixels.empty()) return {};
  const bool hasAlpha = std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
  if (!hasAlpha) {
    const std::vector<std::uint32_t> transparent = Pixels(mask.get(), width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const bool clear = !transparent.empty() && (transparent[i] & 0x00FFFFFF) != 0;
      pixels[i] = clear ? 0 : (pixels[i] | 0xFF000000);
    }
  }
  return pixels;
}

std::vector<std::uint8_t> StreamBytes(IStream* stream) {
  STATSTG stat{};
  if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK || stat.cbSize.QuadPart == 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
  LARGE_INTEGER origin{};
  ULONG read = 0;
  if (stream->Seek(origin, STREAM_SEEK_SET, nullptr) != S_OK ||
      stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read) != S_OK || read != bytes.size()) {
    return {};
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> FileIconPng(const std::wstring& path) {
  SHFILEINFOW info{};
  if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON) == 0 ||
      info.hIcon == nullptr) {
    return {};
  }
  const IconHandle icon(info.hIcon);
  if (!ImagingStarted()) return {};
  static const std::optional<CLSID> encoder = PngEncoder();
  if (!encoder) return {};

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels = IconPixels(icon.get(), width, height);
  if (pixels.empty()) return {};
  Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
  const StreamHandle stream;
  if (stream.get() == nullptr || bitmap.Save(stream.get(), &*encoder, nullptr) != Gdiplus::Ok) return {};
  return StreamBytes(stream.get());
}

}  // namespace orvantis::platform
