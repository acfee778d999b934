/*
 * Tests the POSIX side of system integration against real files and processes: the autostart
 * desktop entry, the persistent flags and the elevated launch. The pure text functions come first,
 * since the autostart tests build their expected Exec line with one of them. File tests redirect
 * XDG_CONFIG_HOME, and in one case HOME, to temporary folders, then compare exact contents and
 * modes. The launch tests replace the launcher with small shell scripts and look only at the
 * result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/posix/desktop_entry.h"
#include "plugin/platform/posix/elevated_launch.h"
#include "plugin/platform/autostart.h"
#include "plugin/system/native_system_integration.h"
#include "plugin/platform/persistent_flags.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/system/scoped_environment.h"

namespace orvantis {
namespace {

namespace fs = std::filesystem;
using native_diagnostics::testing::ReadFile;
using native_diagnostics::testing::TempFolder;
using native_diagnostics::testing::WriteFile;
using testing::ScopedVariable;

// The link leads to the running test program, the path that WriteAutostart is expected to put into
// the Exec line.
std::string ThisProgram() { return fs::read_symlink("/proc/self/exe").string(); }

// The mask keeps the permission bits together with setuid, setgid and sticky, so an unexpected
// special bit fails the comparison too. A file that cannot be read gives 0, which matches none of
// the expected modes.
unsigned Mode(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Two layers of escaping apply. Inside the quotes a double quote, backtick, dollar sign or
// backslash gets a backslash, and then the file format doubles each backslash. So one backslash in
// the path becomes two and then four, and $HOME becomes \\$HOME with two. A percent sign is
// doubled because Exec uses it for field codes, and a line break is written as \n with one
// backslash.
TEST(AutostartExecValueTest, QuotesThePathAndEscapesItForTheFile) {
  struct Case {
    std::string program;
    std::string written;  // as it appears in the file
  };
  const Case cases[] = {
      {"/opt/orvantis/orvantis", R"("/opt/orvantis/orvantis" --autostart)"},
      {"/home/me/My Apps/orvantis", R"("/home/me/My Apps/orvantis" --autostart)"},
      {"/opt/Орвантис ✓/orvantis", R"("/opt/Орвантис ✓/orvantis" --autostart)"},
      {R"(/opt/say "hi"/o)", R"("/opt/say \\"hi\\"/o" --autostart)"},
      {"/opt/$HOME/`id`/o", R"("/opt/\\$HOME/\\`id\\`/o" --autostart)"},
      {R"(/opt/back\slash/o)", R"("/opt/back\\\\slash/o" --autostart)"},
      {"/opt/100%/o", R"("/opt/100%%/o" --autostart)"},
      {"/opt/line\nbreak\ttab/o", R"("/opt/line\nbreak\ttab/o" --autostart)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::AutostartExecValue(c.program), c.written) << c.program;
  }
}

// An Exec key counts only under [Desktop Entry], wherever that group stands in the file, and only
// with a value that is not blank. Keys that merely contain the word, such as TryExec or Exec[de],
// are different keys.
TEST(FindExecValueTest, FindsOnlyTheMainGroupsExecKey) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=run --x\nName=a\n", "run --x"},
      {"blanks around =", "[Desktop Entry]\nExec \t= \trun\n", "run"},
      {"CRLF lines", "[Desktop Entry]\r\nExec=run\r\nName=a\r\n", "run"},
      {"no final line break", "[Desktop Entry]\nExec=run", "run"},
      {"after another group", "[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=run\n", "run"},
      {"only in another group", "[Desktop Entry]\nName=a\n[Desktop Action new]\nExec=other\n", std::nullopt},
      {"before any group", "Exec=run\n[Desktop Entry]\nName=a\n", std::nullopt},
      {"empty value", "[Desktop Entry]\nExec=\n", std::nullopt},
      {"blank value", "[Desktop Entry]\nExec=  \n", std::nullopt},
      {"similar keys", "[Desktop Entry]\nTryExec=run\nExecX=run\nExec[de]=run\n", std::nullopt},
      {"commented out", "[Desktop Entry]\n#Exec=run\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<platform::TextSpan> span = platform::FindExecValue(c.content);
    std::optional<std::string> found;
    // The span is a position in the content, not a copy of the text, so a wrong offset or a
    // trailing CR shows up here.
    if (span) found = c.content.substr(span->offset, span->length);
    EXPECT_EQ(found, c.value) << c.name;
  }
}

// Every test gets a configuration folder of its own.
class ConfigFolderTest : public ::testing::Test {
 protected:
  // The order of these members matters. The folder must exist before the variable and the paths
  // are built from it, and since members are destroyed in reverse, the variable is restored before
  // the folder is removed.
  TempFolder config;
  ScopedVariable configHome{"XDG_CONFIG_HOME", config.path.string()};
  const fs::path entry = config.path / "autostart" / "orvantis.desktop";
  const fs::path flags = config.path / "orvantis" / "native-flags";
};

using AutostartTest = ConfigFolderTest;

// Goes through the whole life of the entry: absent, written, found, removed, and removed once
// more, which still counts as success.
TEST_F(AutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
  ASSERT_FALSE(system::ReadAutostart());

  ASSERT_TRUE(system::WriteAutostart(true));
  EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nType=Application\nName=Orvantis\nExec=" +
                                 platform::AutostartExecValue(ThisProgram()) + "\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(Mode(entry), 0644u);
  std::vector<fs::path> files;
  // Lists the folder itself, because a leftover beside the entry would not show in any check of
  // the entry's own content.
  for (const fs::directory_entry& file : fs::directory_iterator(entry.parent_path())) files.push_back(file.path());
  EXPECT_EQ(files, std::vector<fs::path>{entry}) << "no temporary file is left behind";
  EXPECT_TRUE(system::ReadAutostart());

  EXPECT_TRUE(system::WriteAutostart(false));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(system::ReadAutostart());
  EXPECT_TRUE(system::WriteAutostart(false)) << "removing a missing entry";
}

// Reading is not passive: an entry that starts another path is rewritten to start this program,
// and the read still answers true. Only the Exec value may change; the translated name before it
// and the Hidden line after it must survive byte for byte.
TEST_F(AutostartTest, StaleExecIsRepointedAndTheRestKept) {
  const std::string before = "[Desktop Entry]\nType=Application\nName=Orvantis\nName[de]=Orvantis\n";
  const std::string after = "\nHidden=false\n";
  fs::create_directories(entry.parent_path());
  WriteFile(entry, before + "Exec=\"/opt/old/orvantis\" --autostart" + after);

  // This call does the rewriting, so it has to come before the file is compared.
  EXPECT_TRUE(system::ReadAutostart());
  EXPECT_EQ(ReadFile(entry), before + "Exec=" + platform::AutostartExecValue(ThisProgram()) + after);
}

// With no Exec value there is nothing to repoint, so the read answers false and must leave the
// file exactly as it was.
TEST_F(AutostartTest, EntriesNotInOurFormReadFalseAndStayAsTheyAre) {
  const std::string noExec = "[Desktop Entry]\nType=Application\nName=Orvantis\n";
  const std::string emptyExec = noExec + "Exec=\n";
  fs::create_directories(entry.parent_path());
  for (const std::string& content : {noExec, emptyExec}) {
    WriteFile(entry, content);
    EXPECT_FALSE(system::ReadAutostart()) << content;
    EXPECT_EQ(ReadFile(entry), content);
  }
  // The file has to go first, since a folder cannot be made at a path that a file holds. Creating
  // inside then makes the entry itself a folder that is not empty.
  fs::remove(entry);
  fs::create_directories(entry / "inside");
  EXPECT_FALSE(system::ReadAutostart()) << "a folder in the entry's place";
  EXPECT_FALSE(system::WriteAutostart(false)) << "a folder that is not empty cannot be removed";
}

TEST_F(AutostartTest, EnableFailsWhenTheFolderCannotBeMade) {
  // A regular file at this path makes it impossible to create the autostart folder, so the write
  // has to report failure.
  WriteFile(config.path / "autostart", "a file where the folder belongs");
  EXPECT_FALSE(system::WriteAutostart(true));
}

// The XDG rules treat a relative path as if the variable were not set, so both values must lead to
// .config under HOME.
TEST(AutostartFolderTest, WithoutAnAbsoluteXdgConfigHomeTheHomeConfigIsUsed) {
  for (const std::optional<std::string>& configHome :
       {std::optional<std::string>(), std::optional<std::string>("relative/config")}) {
    // A new home for each round, so the second cannot pass on the entry that the first one wrote.
    // Setting HOME also keeps the test out of the real home folder.
    const TempFolder home;
    const ScopedVariable homeVariable("HOME", home.path.string());
    const ScopedVariable configVariable("XDG_CONFIG_HOME", configHome);
    ASSERT_TRUE(system::WriteAutostart(true));
    EXPECT_TRUE(fs::is_regular_file(home.path / ".config" / "autostart" / "orvantis.desktop"));
  }
}

// Uses the same entry path as the tests above, which shows that the object works on the real file
// and does not keep a state of its own.
TEST_F(AutostartTest, TheIntegrationObjectReachesTheEntry) {
  const std::shared_ptr<SystemIntegration> integration = MakeNativeSystemIntegration();
  ASSERT_TRUE(integration->AutostartSet(true));
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_TRUE(integration->AutostartGet());
  ASSERT_TRUE(integration->AutostartSet(false));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(integration->AutostartGet());
}

using FlagsTest = ConfigFolderTest;

// Writing one flag must keep the others. Turning armed off stores armed=0 in its old place before
// other=1 instead of removing the line.
TEST_F(FlagsTest, FlagsRoundTripIndependently) {
  EXPECT_FALSE(system::ReadFlag("armed")) << "a missing file";

  ASSERT_TRUE(system::WriteFlag("armed", true));
  EXPECT_TRUE(system::ReadFlag("armed"));
  EXPECT_FALSE(system::ReadFlag("other"));
  ASSERT_TRUE(system::WriteFlag("other", true));
  ASSERT_TRUE(system::WriteFlag("armed", false));
  EXPECT_FALSE(system::ReadFlag("armed"));
  EXPECT_TRUE(system::ReadFlag("other"));

  EXPECT_EQ(ReadFile(flags), "armed=0\nother=1\n");
  // Only the owner may read or write the flags, unlike the autostart entry with 0644.
  EXPECT_EQ(Mode(flags), 0600u);
}

// A good line is a name, one equals sign and 0 or 1. So garbage has no sign, b=yes has another
// value, =1 has no name, and d=1=1 has the value 1=1.
TEST_F(FlagsTest, MalformedLinesAreIgnoredAndDroppedOnWrite) {
  fs::create_directories(flags.parent_path());
  WriteFile(flags, "a=1\ngarbage\nb=yes\n=1\nc=0\nd=1=1\n");
  EXPECT_TRUE(system::ReadFlag("a"));
  EXPECT_FALSE(system::ReadFlag("b"));
  EXPECT_FALSE(system::ReadFlag("d"));

  // Writing any flag rebuilds the file from the lines that were understood, so a and c stay in
  // order, e is added at the end and the four others are gone.
  ASSERT_TRUE(system::WriteFlag("e", true));
  EXPECT_EQ(ReadFile(flags), "a=1\nc=0\ne=1\n");
}

// An equals sign or a line break in a name would change how its line is read back. The length 3
// keeps the NUL and the b after it in the last name.
TEST_F(FlagsTest, NamesThatCannotBeStoredAreRefused) {
  for (const std::string& name :
       {std::string(), std::string("a=b"), std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(system::WriteFlag(name, true));
  }
  // A refused name must not even create the file.
  EXPECT_FALSE(fs::exists(flags));
}

// Fake launchers stand in for pkexec: the real one would ask for a password,
// and its success would start a second copy of this program.
TEST(ElevatedLaunchTest, OnlyALauncherThatBecameAnotherProgramCounts) {
  struct Case {
    const char* script;  // none: no launcher at that path
    bool launched;
  };
  const Case cases[] = {
      {nullptr, false},
      {"exit 126", false},  // pkexec: the prompt was dismissed
      {"exit 127", false},  // pkexec: not authorized, or no agent to ask
      {"exit 0", false},    // exited before becoming the program: nothing to go on
      {"kill -9 $$", false},
      // What pkexec does after authentication. The program outlives this
      // test a little; without the standard streams CTest does not wait for it.
      {"exec /bin/sleep 5 </dev/null >/dev/null 2>&1", true},
  };
  const TempFolder folder;
  const fs::path launcher = folder.path / "fake-pkexec";
  for (const Case& c : cases) {
    // Clears the script of the round before, so the row without one really finds no launcher.
    // Removing a missing file is no error, which covers the first round.
    fs::remove(launcher);
    if (c.script != nullptr) {
      WriteFile(launcher, std::string("#!/bin/sh\n") + c.script + "\n");
      // The script is started as a program, so it needs the execute permission that a newly
      // written file lacks.
      fs::permissions(launcher, fs::perms::owner_all);
    }
    // The minute is only an upper bound. In the last row exec replaces the shell with sleep in the
    // same process, which is the change that counts as launched; exit 0 ends without that change
    // and gives false.
    EXPECT_EQ(platform::LaunchElevatedThrough(launcher.string(), "/bin/true", std::chrono::minutes(1)), c.launched)
        << (c.script != nullptr ? c.script : "no launcher");
  }
}

// The script runs sleep as a child again and again and stays a shell itself, so it neither exits
// nor becomes another program. Only the limit of 300 milliseconds can end the wait, and the answer
// must then be false.
TEST(ElevatedLaunchTest, AnUnansweredPromptIsGivenUp) {
  const TempFolder folder;
  const fs::path launcher = folder.path / "fake-pkexec";
  WriteFile(launcher, "#!/bin/sh\nwhile :; do /bin/sleep 1 </dev/null >/dev/null 2>&1; done\n");
  fs::permissions(launcher, fs::perms::owner_all);
  EXPECT_FALSE(platform::LaunchElevatedThrough(launcher.string(), "/bin/true", std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace orvantis
