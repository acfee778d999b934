// One enumeration's rules for duplicates: each executable once, each name
// once, and a program with an executable over a name-only one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/platform/program_collector.h"

namespace orvantis::platform {
namespace {

// One call on the collector. A row that gives only name and path, such as {"Atlas", ""}, takes the
// installed source from the default.
struct Step {
  const char* name;
  const char* path;  // empty: name-only
  const char* source = kSourceInstalled;
};

// The part of a program that the duplicate rules decide. Icon and exists are left out here and
// checked in the last test.
struct Row {
  std::string id;
  std::string name;
  std::string source;
  friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest finds this operator by the type's namespace and uses it to print rows when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.id << ", " << row.name << ", " << row.source << "}";
}

// Plays the steps in the order given, which matters: the table has an executable both before and
// after a name-only entry of the same name.
std::vector<Row> Collect(const std::vector<Step>& steps) {
  ProgramCollector collector;
  for (const Step& step : steps) {
    if (std::string(step.path).empty()) {
      collector.AddNameOnly(step.name, step.source);
    } else {
      // The empty last argument stands for the icon loader; icons have their own test below.
      collector.AddExecutable(step.name, step.path, step.source, {});
    }
  }
  std::vector<Row> rows;
  for (const InstalledProgram& p : collector.TakeSorted()) rows.push_back({p.id, p.name, p.source});
  return rows;
}

// The first entry taken keeps its spelling and source: Atlas followed by a running atlas.exe at
// the same path stays Atlas, installed. In byte order capitals come before small letters (B is
// 0x42, b is 0x62), so Beta precedes beta although it was added later.
TEST(ProgramCollector, KeepsEachExecutableAndEachNameOnce) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<Row> expected;
  } cases[] = {
      {"an executable replaces the name-only entry of its name",
       {{"Atlas", ""}, {"Atlas", "C:\\Atlas\\atlas.exe"}},
       {{"C:\\Atlas\\atlas.exe", "Atlas", "installed"}}},
      {"a name-only entry after the executable adds nothing",
       {{"Atlas", "C:\\Atlas\\atlas.exe"}, {"atlas", ""}},
       {{"C:\\Atlas\\atlas.exe", "Atlas", "installed"}}},
      {"the same executable in another letter case is taken once",
       {{"Atlas", "C:\\Atlas\\atlas.exe"}, {"atlas.exe", "c:\\ATLAS\\Atlas.exe", kSourceRunning}},
       {{"C:\\Atlas\\atlas.exe", "Atlas", "installed"}}},
      {"two name-only entries differing in case are one", {{"Notes", ""}, {"NOTES", ""}}, {{"", "Notes", "installed"}}},
      {"two executables of one name both stay",
       {{"Tool", "C:\\A\\tool.exe"}, {"Tool", "C:\\B\\tool.exe"}},
       {{"C:\\A\\tool.exe", "Tool", "installed"}, {"C:\\B\\tool.exe", "Tool", "installed"}}},
      {"empty names add nothing", {{"", "C:\\A\\a.exe"}, {"", ""}}, {}},
      {"sorted by name in byte order",
       {{"beta", "C:\\b.exe"}, {"Alpha", ""}, {"Beta", "C:\\c.exe"}},
       {{"", "Alpha", "installed"}, {"C:\\c.exe", "Beta", "installed"}, {"C:\\b.exe", "beta", "installed"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Collect(c.steps), c.expected) << c.name;
}

// A claim works in both directions: it removes the Portal 2 entry taken before it and keeps out
// the one added after it. Other shows that unrelated names are untouched.
TEST(ProgramCollector, AClaimedNameDropsNameOnlyEntriesAndStopsLaterOnes) {
  ProgramCollector collector;
  collector.AddNameOnly("Portal 2", kSourceInstalled);
  collector.AddNameOnly("Other", kSourceInstalled);
  collector.ClaimName("PORTAL 2");  // names compare without case, as they are taken
  collector.AddNameOnly("portal 2", kSourceInstalled);
  const std::vector<InstalledProgram> programs = collector.TakeSorted();
  // Guards the index below, which would be out of range on an empty list.
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].name, "Other");
}

TEST(ProgramCollector, AsksForTheIconOfAddedEntriesOnly) {
  ProgramCollector collector;
  int asked = 0;
  // Counts its calls through the captured reference, so asked has to outlive the collector's use
  // of it.
  const ProgramCollector::IconLoader icon = [&] {
    ++asked;
    return std::vector<std::uint8_t>{0x89, 'P'};
  };
  collector.AddExecutable("A", "C:\\a.exe", kSourceInstalled, icon);
  // The name is new and only the letter case of the path differs, so it is the path that makes
  // this a duplicate.
  collector.AddExecutable("A again", "C:\\A.EXE", kSourceRunning, icon);
  const std::vector<InstalledProgram> programs = collector.TakeSorted();
  // Checked after TakeSorted, so the count covers icons asked for while adding as well as while
  // taking the list.
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].icon, (std::vector<std::uint8_t>{0x89, 'P'}));
  EXPECT_TRUE(programs[0].exists);
}

}  // namespace
}  // namespace orvantis::platform
