/*
 * Makes repeatable filler bytes from a path and hex digests from byte strings; both are plain
 * functions that keep no state between calls.
 */
#include "tools/devservice/artifact_bytes.h"

#include <QCryptographicHash>
#include <cstdint>

namespace orvantis::devservice {

std::string generatedBytes(const std::string& path, std::size_t count) {
  // FNV-1a of the path seeds splitmix64: cheap, and nothing here needs secrecy.
  std::uint64_t state = 0xcbf29ce484222325ULL;
  for (const unsigned char c : path) state = (state ^ c) * 0x100000001b3ULL;
  std::string bytes(count, '\0');
  // Each round yields up to eight bytes, lowest first, whatever the machine's byte order. With
  // count 10, the second round writes just bytes 8 and 9.
  for (std::size_t i = 0; i < count; i += 8) {
    std::uint64_t word = (state += 0x9e3779b97f4a7c15ULL);
    word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9ULL;
    word = (word ^ (word >> 27)) * 0x94d049bb133111ebULL;
    word ^= word >> 31;
    for (std::size_t j = 0; j < 8 && i + j < count; ++j) bytes[i + j] = static_cast<char>(word >> (8 * j));
  }
  return bytes;
}

std::string sha256Hex(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

}  // namespace orvantis::devservice
