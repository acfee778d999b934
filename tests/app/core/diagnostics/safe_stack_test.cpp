/*
 * Pins down which source locations may appear in a stored stack. safeLocation turns one location
 * into "folder/file:line:column" text or refuses it, safeStack does this for a list and cuts it at
 * kStackLimit, and isSafeLocation judges text that is already in that form. The first two tests
 * measure their paths against the one made-up tree in kTree.
 */
#include "app/core/diagnostics/safe_stack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvantis {
namespace {

// The build folder lies two levels below the root, which is why "../../app/main/main.cpp" resolves
// to app/main/main.cpp below.
const SourceTree kTree{"/src/orvantis", "/src/orvantis/build/dev"};

struct Case {
  DiagnosticLocation location;
  std::optional<std::string> expected;
};

TEST(SafeStack, KeepsOwnFilesRelativeAndDropsEverythingElse) {
  // Paths must be normalised before they are judged: the doubled slash and "./" vanish, while
  // "app/../../alice/app/x.cpp" climbs out to /src/alice and is refused although it starts with
  // the root.
  const std::vector<Case> cases = {
      {{"/src/orvantis/app/core/vpn/vpn_controller.cpp", 120, 7},
       "app/core/vpn/vpn_controller.cpp:120:7"},
      {{"/src/orvantis/host/plugin_host.h", 1, 0}, "host/plugin_host.h:1:0"},
      {{"/src/orvantis//channel/./codec.cpp", 9, 3}, "channel/codec.cpp:9:3"},
      // ccache with a base folder makes the compiler name files from the build folder.
      {{"../../app/main/main.cpp", 31, 5}, "app/main/main.cpp:31:5"},
      // Generated sources live in the build folder, not in the program's folders.
      {{"app/main/orvantis_autogen/mocs_compilation.cpp", 4, 1}, std::nullopt},
      {{"/home/alice/orvantis/app/main/main.cpp", 31, 5}, std::nullopt},
      {{"/src/orvantis-fork/app/main/main.cpp", 31, 5}, std::nullopt},
      {{"/src/orvantis/app/../../alice/app/x.cpp", 1, 1}, std::nullopt},
      {{"/src/orvantis/tests/app/core/x_test.cpp", 1, 1}, std::nullopt},
      {{"/src/orvantis/tools/devservice/main.cpp", 1, 1}, std::nullopt},
      {{"/usr/include/c++/12/bits/stl_vector.h", 1, 1}, std::nullopt},
      {{"/src/orvantis/app/main/Main.qml", 1, 1}, std::nullopt},
      {{"/src/orvantis/app/core/Alice Notes.cpp", 1, 1}, std::nullopt},
      {{"/src/orvantis/app/main/main.cpp", 12345678, 1}, std::nullopt},
      {{"/src/orvantis/app/main/main.cpp", 1, 123456}, std::nullopt},
      {{"", 1, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safeLocation(c.location, kTree), c.expected) << c.location.file;
  }
}

TEST(SafeStack, KeepsTheFirstEightOwnLocationsInOrder) {
  std::vector<DiagnosticLocation> locations;
  for (std::uint_least32_t line = 1; line <= 10; ++line) {
    locations.push_back({"/home/alice/x.cpp", line, 1});
    locations.push_back({"/src/orvantis/app/core/x.cpp", line, 1});
  }
  const std::vector<std::string> stack = safeStack(locations, kTree);
  ASSERT_EQ(stack.size(), kStackLimit);
  for (std::size_t i = 0; i < stack.size(); ++i) {
    EXPECT_EQ(stack[i], "app/core/x.cpp:" + std::to_string(i + 1) + ":1");
  }
}

TEST(SafeStack, LocationForm) {
  // The second text has the widest numbers allowed, seven digits for the line and five for the
  // column; one digit more of either is refused below.
  for (const char* text : {"app/main/main.cpp:1:0", "host/plugin_host.h:9999999:99999",
                           "channel/codec.cpp:12:4", "app/core/vpn/vpn_controller.cpp:120:7"}) {
    EXPECT_TRUE(isSafeLocation(text)) << text;
  }
  for (const char* text : {"", "main.cpp:1:1", "tests/app/x.cpp:1:1", "app/x.cpp:1",
                           "app/x.cpp:12345678:1", "app/x.cpp:1:123456", "/app/x.cpp:1:1",
                           "app/../x.cpp:1:1", "app/x.py:1:1", "app/x.cpp:1:1 ", "app\\x.cpp:1:1",
                           "app/x.cpp:-1:1", "app/Alice.cpp:1:1", "/home/alice/app/x.cpp:1:1"}) {
    EXPECT_FALSE(isSafeLocation(text)) << text;
  }
  // The form and the characters are fine here, so only the length of 312 can refuse it.
  EXPECT_FALSE(isSafeLocation("app/" + std::string(300, 'a') + ".cpp:1:1"));
}

}  // namespace
}  // namespace orvantis
