// The Linux catalogue on a temporary XDG tree: application entries, their
// Exec values and theme icons, and this process among the running ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/posix/program_sources.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"

namespace orvantis::platform {
namespace {

namespace fs = std::filesystem;
using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;
using orvantis::testing::ScopedVariable;

// Only the signature is read; the rest tells one icon from another.
std::string Png(const std::string& mark) { return std::string("\x89PNG\r\n\x1a\n", 8) + mark; }

void WriteProgram(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteFile(path, "#!/bin/sh\n");
  fs::permissions(path, fs::perms::owner_all);
}

std::string Entry(const std::string& body) { return "[Desktop Entry]\nType=Application\n" + body; }

class DesktopProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteProgram(root() / "bin" / "finder");
    WriteProgram(root() / "bin" / "orvantis");
    WriteProgram(root() / "tools" / "My Tools" / "tool");
    WriteProgram(root() / "tools" / "atlas");
    WriteProgram(root() / "tools" / "vector");
    WriteProgram(root() / "tools" / "old");
    WriteProgram(root() / "tools" / "hidden-by-user");
    fs::create_directories(root() / "tools" / "plain");
    WriteFile(root() / "tools" / "plain" / "readme", "not a program");
    for (const auto& [folder, name, mark] : {std::tuple{"icons/hicolor/48x48/apps", "atlas.png", "hicolor-48"},
                                             std::tuple{"icons/hicolor/256x256/apps", "atlas.png", "hicolor-256"},
                                             std::tuple{"pixmaps", "old.png", "pixmap"}}) {
      fs::create_directories(data() / folder);
      WriteFile(data() / folder / name, Png(mark));
    }
    fs::create_directories(data() / "icons/hicolor/scalable/apps");
    WriteFile(data() / "icons/hicolor/scalable/apps/vector.svg", "<svg/>");
    WriteFile(root() / "absolute.png", Png("absolute"));
  }

  fs::path root() const { return folder_.path; }
  fs::path home() const { return root() / "home"; }
  fs::path data() const { return root() / "data"; }
  void Write(const fs::path& base, const std::string& id, const std::string& content) const {
    fs::create_directories((base / "applications" / id).parent_path());
    WriteFile(base / "applications" / id, content);
  }

 private:
  TempFolder folder_;
};

TEST_F(DesktopProgramsTest, EntriesGiveTheirExecutableNameAndIcon) {
  const std::string tools = (root() / "tools").string();
  const struct {
    const char* id;
    std::string content;
    const char* name;
    std::optional<fs::path> program;  // none: no row of this name
    std::string icon;
  } cases[] = {
      {"atlas.desktop", Entry("Name=Atlas\nExec=" + tools + "/atlas %U\nIcon=atlas\n"), "Atlas", root() / "tools/atlas",
       Png("hicolor-256")},
      {"tool.desktop", Entry("Name = Tool\nExec=\"" + tools + "/My Tools/tool\" --open %f\n"), "Tool",
       root() / "tools/My Tools/tool", ""},
      {"finder.desktop", Entry("Name=Finder\nExec=finder --new-window\nIcon=" + (root() / "absolute.png").string()),
       "Finder", root() / "bin/finder", Png("absolute")},
      {"vendor/old.desktop", Entry("Name=Old\nExec=" + tools + "/old\nIcon=old\n"), "Old", root() / "tools/old",
       Png("pixmap")},
      {"vector.desktop", Entry("Name=Vector\nExec=" + tools + "/vector\nIcon=vector\n"), "Vector",
       root() / "tools/vector", ""},
      {"readme.desktop", Entry("Name=Readme\nExec=" + tools + "/plain/readme\n"), "Readme", fs::path(), ""},
      {"relative.desktop", Entry("Name=Relative\nExec=tools/atlas\n"), "Relative", fs::path(), ""},
      {"nodisplay.desktop", Entry("Name=Quiet\nNoDisplay=true\nExec=finder\n"), "Quiet", std::nullopt, ""},
      {"hidden.desktop", Entry("Name=Gone\nHidden=true\nExec=finder\n"), "Gone", std::nullopt, ""},
      {"link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n", "Site", std::nullopt, ""},
      {"own.desktop", Entry("Name=Orvantis\nExec=orvantis --autostart\n"), "Orvantis", std::nullopt, ""},
      {"zz-again.desktop", Entry("Name=Atlas Again\nExec=" + tools + "/atlas\n"), "Atlas Again", std::nullopt, ""},
  };
  for (const auto& c : cases) Write(data(), c.id, c.content);
  // The user's own entry of the same id hides the system's.
  Write(data(), "user-hidden.desktop", Entry("Name=Shadowed\nExec=" + tools + "/hidden-by-user\n"));
  Write(home(), "user-hidden.desktop", Entry("Name=Shadowed\nHidden=true\n"));

  const ScopedVariable dataHome("XDG_DATA_HOME", home().string());
  const ScopedVariable dataDirs("XDG_DATA_DIRS", data().string() + ":relative/ignored");
  const ScopedVariable path("PATH", (root() / "bin").string());
  const std::vector<InstalledProgram> programs = ListPrograms();

  auto named = [&](const std::string& name) -> const InstalledProgram* {
    auto it = std::find_if(programs.begin(), programs.end(), [&](const InstalledProgram& p) { return p.name == name; });
    return it == programs.end() ? nullptr : &*it;
  };
  for (const auto& c : cases) {
    const InstalledProgram* row = named(c.name);
    if (!c.program) {
      EXPECT_EQ(row, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->id, c.program->empty() ? "" : fs::canonical(*c.program).string()) << c.id;
    EXPECT_EQ(std::string(row->icon.begin(), row->icon.end()), c.icon) << c.id;
    EXPECT_EQ(row->source, "installed") << c.id;
  }
  EXPECT_EQ(named("Shadowed"), nullptr);
  EXPECT_TRUE(std::is_sorted(programs.begin(), programs.end(),
                             [](const InstalledProgram& a, const InstalledProgram& b) { return a.name < b.name; }));
}

TEST_F(DesktopProgramsTest, ThisProcessIsAmongTheRunningPrograms) {
  const ScopedVariable dataHome("XDG_DATA_HOME", home().string());
  const ScopedVariable dataDirs("XDG_DATA_DIRS", data().string());
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::vector<InstalledProgram> programs = ListPrograms();
  const auto row =
      std::find_if(programs.begin(), programs.end(), [&](const InstalledProgram& p) { return p.id == self.string(); });
  ASSERT_NE(row, programs.end());
  EXPECT_EQ(row->name, self.filename().string());
  EXPECT_EQ(row->source, "running");
  EXPECT_TRUE(row->icon.empty());
}

TEST(ProgramOfExec, TakesTheFirstWordAsTheProgram) {
  TempFolder folder;
  WriteProgram(folder.path / "bin" / "editor");
  WriteProgram(folder.path / "with space" / "run");
  WriteFile(folder.path / "bin" / "data", "no program");
  const std::string bin = (folder.path / "bin").string();
  const std::string spaced = (folder.path / "with space").string();
  const struct {
    std::string exec;
    std::optional<fs::path> expected;
  } cases[] = {
      {"editor %F", folder.path / "bin/editor"},
      {"  editor", folder.path / "bin/editor"},
      {bin + "/editor --flag", folder.path / "bin/editor"},
      {"\"" + spaced + "/run\" %u", folder.path / "with space/run"},
      {"%U editor", folder.path / "bin/editor"},  // a field code is no word
      {"\"" + spaced + "/run", std::nullopt},     // the quote never closes
      {"data", std::nullopt},                     // not executable
      {"missing", std::nullopt},
      {"bin/editor", std::nullopt},  // relative paths are not looked up
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<fs::path> found = ProgramOfExec(c.exec, "/nonexistent:" + bin);
    EXPECT_EQ(found, c.expected ? std::optional(fs::canonical(*c.expected)) : std::nullopt) << c.exec;
  }
}

}  // namespace
}  // namespace orvantis::platform
