// Replays the inputs kept in fixtures/: fuzzer finds and hand-made hostile
// messages. A name starting with "bad-" must fail to decode as a value, one
// starting with "good-" must decode; other files (kept calls and envelopes)
// are held only to the decoders' contract. Every file must decode the same
// way twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "channel/codec.h"
#include "tests/channel/decode_contract.h"

namespace orvantis::channel {
namespace {

namespace fs = std::filesystem;

ByteList ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteList(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> FixtureFiles() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(ORVANTIS_CHANNEL_FIXTURES_DIR)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ChannelFixtures, EveryFixtureDecodesTheSameWayAndKeepsTheContract) {
  const std::vector<fs::path> files = FixtureFiles();
  // An empty list would mean a wrong folder, not a clean run.
  ASSERT_FALSE(files.empty()) << "no fixtures in " << ORVANTIS_CHANNEL_FIXTURES_DIR;

  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const ByteList bytes = ReadFile(file);
    EXPECT_TRUE(DecodersKeepTheirContract(bytes));

    const Decoded<Value> first = DecodeValue(bytes);
    const Decoded<Value> second = DecodeValue(bytes);
    EXPECT_EQ(first.error, second.error);
    ASSERT_EQ(first.ok(), second.ok());
    if (first.ok()) {
      EXPECT_EQ(EncodeValue(*first.value), EncodeValue(*second.value));
    }

    if (name.starts_with("bad-")) {
      EXPECT_FALSE(first.ok()) << "decoded although it should not";
    }
    if (name.starts_with("good-")) {
      EXPECT_TRUE(first.ok()) << first.error;
    }
  }
}

}  // namespace
}  // namespace orvantis::channel
