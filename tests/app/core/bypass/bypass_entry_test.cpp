// The site list's entries: names, and networks only in their strict form,
// since every network becomes a route.

#include <gtest/gtest.h>

#include "app/core/bypass/bypass_apps_controller.h"
#include "app/core/bypass/bypass_entry.h"

namespace orvantis::bypass {
namespace {

TEST(BypassEntry, NamesAndStrictNetworks) {
  using Kind = BypassEntry::Kind;
  const struct {
    const char* typed;
    std::optional<BypassEntry> read;
  } cases[] = {
      {"  Example.COM ", BypassEntry{Kind::hostName, "example.com"}},
      {"cdn-1.example.org.", BypassEntry{Kind::hostName, "cdn-1.example.org"}},
      {"1.2.3.0/24", BypassEntry{Kind::network, "1.2.3.0/24"}},
      {"1.2.3.4", BypassEntry{Kind::network, "1.2.3.4/32"}},  // a bare address is its /32
      {"10.0.0.0/8", BypassEntry{Kind::network, "10.0.0.0/8"}},
      {"1.2.3.4/24", std::nullopt},  // host bits set
      {"01.2.3.4", std::nullopt},    // a leading zero reads differently elsewhere
      {"1.2.3.0/7", std::nullopt},   // wider than a /8
      {"1.2.3.4/33", std::nullopt},
      {"1.2.3.4/024", std::nullopt},
      {"1.2.3.999", std::nullopt},  // a mistyped address, not a name
      {"localhost", std::nullopt},  // one label
      {"a..b", std::nullopt},
      {"-a.example", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readBypassEntry(QString::fromUtf8(c.typed)), c.read) << c.typed;
}

TEST(ProgramBypass, OnlyTheCoresOwnAdapterOnWindowsTellsProgramsApart) {
#ifdef _WIN32
  EXPECT_EQ(programBypass(true, false, false), ProgramBypass::works);
  EXPECT_EQ(programBypass(false, false, false), ProgramBypass::proxyMode);
  EXPECT_EQ(programBypass(true, true, false), ProgramBypass::throughTun2Socks);
  EXPECT_EQ(programBypass(true, false, true), ProgramBypass::killSwitchOn);
#else
  EXPECT_EQ(programBypass(true, false, false), ProgramBypass::notOnThisSystem);
#endif
}

}  // namespace
}  // namespace orvantis::bypass
