#pragma once
// The promise every decoder makes about arbitrary input, checked in one place
// for random bytes, mutated encodings and the stored fixture files.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace orvantis::channel {

// Every decoder gives exactly one of value or error, and a value it gives
// re-encodes to bytes that decode again to the same encoding.
::testing::AssertionResult DecodersKeepTheirContract(std::span<const std::uint8_t> bytes);

}  // namespace orvantis::channel
