#pragma once
// The bytes of a published installer: read from a file or generated, and
// their SHA-256 as the manifest states it.

#include <cstddef>
#include <string>

namespace orvantis::devservice {

// `count` pseudo-random bytes seeded by `path`: the same in every run, so a
// test may pin their hash, and different per path.
std::string generatedBytes(const std::string& path, std::size_t count);

// Lower-case hex.
std::string sha256Hex(const std::string& bytes);

}  // namespace orvantis::devservice
