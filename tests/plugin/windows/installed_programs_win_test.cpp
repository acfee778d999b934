// The Windows catalogue under Wine, on programs the test plants in its own
// folder, Start menu folder and registry keys: what each source gives, what
// is left out, duplicates, icons, and the list through the real plugin.

#include <gtest/gtest.h>
#include <windows.h>

#include <objidl.h>
#include <shlwapi.h>
// GDI+ needs min/max declared before it.
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "plugin/platform/installed_programs.h"
#include "plugin/platform/text_case.h"
#include "plugin/platform/win/com_apartment.h"
#include "plugin/platform/win/program_sources.h"
#include "plugin/platform/win/wide_text.h"
#include "tests/plugin/system/log_files.h"
#include "tests/plugin/windows/planted_programs.h"
#include "tests/plugin/windows/plugin_session.h"

namespace orvantis::testing {
namespace {

namespace fs = std::filesystem;
using native_diagnostics::testing::TempFolder;
using platform::InstalledProgram;

// The trailing backslash lets Key append a subkey name directly. The path has no root in it, since
// the same text serves both the current user's hive and the machine's.
constexpr wchar_t kUninstall[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Brings a path to the one form ids are compared in: dot segments collapse, then forward slashes
// become backslashes, so "Old Library/steamapps" matches "Old Library\steamapps". It works on the
// text alone and never asks the disk.
std::string Utf8(const fs::path& path) { return platform::ToUtf8(path.lexically_normal().make_preferred().wstring()); }
std::string Lower(const std::string& text) { return platform::LowerCase(text); }

// Gives the first row of exactly this name, or null when there is none. The pointer leads into the
// caller's vector, so it holds only while that vector lives unchanged.
const InstalledProgram* Named(const std::vector<InstalledProgram>& programs, const std::string& name) {
  auto it = std::find_if(programs.begin(), programs.end(), [&](const InstalledProgram& p) { return p.name == name; });
  return it == programs.end() ? nullptr : &*it;
}

// A path of the file system keeps what an icon location would read as an
// index or a variable: a program in "C:\Foo, Inc" is still listed.
TEST(LocalProgramPath, KeepsCommasAndPercentSignsOfARealPath) {
  EXPECT_EQ(platform::LocalProgramPath(L"C:\\Foo, Inc\\app.exe"), L"C:\\Foo, Inc\\app.exe");
  EXPECT_EQ(platform::LocalProgramPath(L"C:\\100%\\app.exe"), L"C:\\100%\\app.exe");
  EXPECT_EQ(platform::ExecutableFromIconLocation(L"C:\\Foo, Inc\\app.exe"), L"") << "as an icon location it is C:\\Foo";
  // The ban on installers holds for plain paths too, not just for icon locations.
  EXPECT_EQ(platform::LocalProgramPath(L"C:\\Tools\\setup.exe"), L"");
}

// An empty expected text means the location is refused. The accepted rows cover quotes (even one
// left open), an index after the comma, blanks around the path, forward slashes with "..", and a
// variable, which takes for granted that the system drive is C:. The refused rows cover
// uninstallers, installers, updaters, Windows' own host programs, a file that is no .exe, a
// network share, and names that depend on the current folder, such as "C:app.exe".
TEST(ExecutableFromIconLocation, NamesOnlyLocalProgramExecutables) {
  const struct {
    const wchar_t* location;
    const wchar_t* expected;
  } cases[] = {
      {L"\"C:\\Program Files\\Atlas\\atlas.exe\",0", L"C:\\Program Files\\Atlas\\atlas.exe"},
      {L"C:\\Tools\\tool.exe,3", L"C:\\Tools\\tool.exe"},
      {L" \tC:\\Tools\\tool.exe \t,1", L"C:\\Tools\\tool.exe"},
      {L"C:/Tools/sub/../Tool.EXE", L"C:\\Tools\\Tool.EXE"},
      {L"%SystemDrive%\\Tools\\tool.exe", L"C:\\Tools\\tool.exe"},
      {L"\"C:\\Open\\quote.exe", L"C:\\Open\\quote.exe"},
      {L"C:\\App\\unins000.exe", L""},
      {L"C:\\App\\Uninstall.exe,0", L""},
      {L"C:\\App\\setup.exe", L""},
      {L"C:\\App\\Update.exe", L""},
      {L"C:\\App\\updater.exe", L""},
      {L"C:\\Qt\\MaintenanceTool.exe", L""},
      {L"C:\\Windows\\System32\\msiexec.exe", L""},
      {L"C:\\Windows\\System32\\rundll32.exe", L""},
      {L"C:\\App\\app.dll,0", L""},
      {L"\\\\server\\share\\app.exe", L""},
      {L"app.exe", L""},
      {L"C:app.exe", L""},
      {L"   ", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ExecutableFromIconLocation(c.location), c.expected) << platform::ToUtf8(c.location);
  }
}

// The PNG decoded again by GDI+: its size and the colour at one point.
struct Decoded {
  int width = 0;
  int height = 0;
  // In an icon 32 pixels wide, x = 8 and x = 24 are the middles of the left and right halves, well
  // clear of the line between them.
  Gdiplus::ARGB left = 0;   // at (8, 16)
  Gdiplus::ARGB right = 0;  // at (24, 16)
};

// Runs a GDI+ session of its own for each call. The result is none when GDI+ does not start, the
// stream cannot be made, the bytes are no image, or the image is too small to hold both sample
// points.
std::optional<Decoded> Decode(const std::vector<std::uint8_t>& png) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return std::nullopt;
  std::optional<Decoded> decoded;
  if (IStream* stream = SHCreateMemStream(png.data(), static_cast<UINT>(png.size()))) {
    {
      // The extra braces end the bitmap's life before GdiplusShutdown below; GDI+ objects must all
      // be gone by then.
      Gdiplus::Bitmap bitmap(stream);
      Gdiplus::Color left;
      Gdiplus::Color right;
      if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetPixel(8, 16, &left) == Gdiplus::Ok &&
          bitmap.GetPixel(24, 16, &right) == Gdiplus::Ok) {
        // The casts are needed because GDI+ gives unsigned sizes, and braces do not allow
        // narrowing them to int.
        decoded = Decoded{static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()), left.GetValue(),
                          right.GetValue()};
      }
    }
    stream->Release();
  }
  Gdiplus::GdiplusShutdown(token);
  return decoded;
}

TEST(FileIconPng, IsTheExecutablesOwnIconWithItsTransparency) {
  const TempFolder folder;
  const fs::path program = folder.path / "Half Red" / "half.exe";
  PlantProgram(program);
  const std::vector<std::uint8_t> png = platform::FileIconPng(program.wstring());
  ASSERT_TRUE(IsPng(png));
  const std::optional<Decoded> decoded = Decode(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 32);
  EXPECT_EQ(decoded->height, 32);
  // ARGB holds alpha in the top byte: FF alpha, FF red, 00 green, 00 blue.
  EXPECT_EQ(decoded->left, 0xFFFF0000u);  // opaque red
  // The shift by 24 leaves the alpha alone, since the colour hidden under a clear pixel does not
  // matter.
  EXPECT_EQ(decoded->right >> 24, 0u);    // clear
}

// A small Steam folder: a game with a launcher, a second library (listed in
// the current layout) with two unrelated executables, a third (the older
// layout) with a game named with punctuation and a manifest that escapes.
class SteamFolder {
 public:
  // Plants the three libraries but only composes the text of the library list. Until
  // WriteLibraries is called there is no libraryfolders.vdf, and just the library inside Steam's
  // own folder can be found.
  SteamFolder() {
    const fs::path common = steam() / "steamapps" / "common";
    PlantText(steam() / "steamapps" / "appmanifest_10.acf",
              "\"AppState\" { \"name\" \"Comet Game\" \"installdir\" \"Comet\" }");
    PlantProgram(common / "Comet" / "Comet-Game.exe");
    // This launcher, the crash handler and the copy under _CommonRedist are decoys: the tests
    // expect the game to give one row, that of Comet-Game.exe.
    PlantProgram(common / "Comet" / "launcher.exe");
    PlantProgram(common / "Comet" / "CrashHandler.exe");
    PlantProgram(common / "Comet" / "_CommonRedist" / "CometGame.exe");

    const fs::path second = folder_.path / "Library Two";
    PlantText(second / "steamapps" / "appmanifest_20.acf",
              "\"AppState\" { \"name\" \"Two Tools\" \"installdir\" \"TwoTools\" }");
    // Neither alpha.exe nor beta.exe resembles the name "Two Tools", so both are expected, each
    // with its path inside the game folder added to the name. vconsole2.exe is expected to be left
    // out.
    PlantProgram(second / "steamapps" / "common" / "TwoTools" / "bin" / "alpha.exe");
    PlantProgram(second / "steamapps" / "common" / "TwoTools" / "beta.exe");
    PlantProgram(second / "steamapps" / "common" / "TwoTools" / "vconsole2.exe");

    const fs::path third = folder_.path / "Old Library";
    // After C++ unescaping the file holds a doubled backslash, which the manifest format reads as
    // one: "..\Library Two", a folder outside common. No row named Escape is expected.
    PlantText(third / "steamapps" / "appmanifest_30.acf",
              "\"AppState\" { \"name\" \"Escape\" \"installdir\" \"..\\\\Library Two\" }");
    PlantText(third / "steamapps" / "appmanifest_31.acf",
              "\"AppState\" { \"name\" \"Old: Layout Game\" \"installdir\" \"Old\" }");
    // The content is well formed and its folder holds a program, so only the file name, which
    // lacks the appmanifest_ form, can keep it out of the list.
    PlantText(third / "steamapps" / "notes.acf", "\"AppState\" { \"name\" \"Not A Manifest\" \"installdir\" \"Old\" }");
    PlantProgram(third / "steamapps" / "common" / "Old" / "old-layout_game.exe");
    PlantProgram(third / "steamapps" / "common" / "Old" / "tools" / "editor.exe");

    // Entry 0 names Steam's own folder again, so that library is reachable in two ways, yet its
    // game must be listed once.
    libraries_ = "\"libraryfolders\" {\n \"0\" { \"path\" \"" + Escaped(steam()) + "\" }\n \"1\" { \"path\" \"" +
                 Escaped(second) + "\" \"apps\" { \"20\" \"1\" } }\n \"contentstatsid\" \"" + Escaped(third) +
                 "\"\n}\n";
  }

  fs::path steam() const { return folder_.path / "Steam"; }
  fs::path root() const { return folder_.path; }
  // The padding goes before the list, which lets a test make the file larger without changing what
  // it says.
  void WriteLibraries(const std::string& padding = {}) const {
    PlantText(steam() / "steamapps" / "libraryfolders.vdf", padding + libraries_);
  }

 private:
  // Doubles each backslash, so C:\A is written as C:\\A. Going byte by byte is fine in UTF-8,
  // where no byte of a multibyte character equals a backslash.
  static std::string Escaped(const fs::path& path) {
    std::string text;
    for (char c : Utf8(path)) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
  }
  TempFolder folder_;
  std::string libraries_;
};

struct Expected {
  std::string name;
  fs::path id;
};

// Compares the whole list at once, so a missing row, an extra one or a wrong order fails and
// prints both lists. Names must match exactly, ids without regard to case. Expected rows must
// therefore be given in the order the list has them.
void ExpectRows(const std::vector<InstalledProgram>& programs, const std::vector<Expected>& expected) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<std::pair<std::string, std::string>> wanted;
  for (const InstalledProgram& p : programs) {
    rows.emplace_back(p.name, Lower(p.id));
    EXPECT_TRUE(IsPng(p.icon)) << p.name;
    EXPECT_EQ(p.source, "installed") << p.name;
  }
  for (const Expected& e : expected) wanted.emplace_back(e.name, Lower(Utf8(e.id)));
  EXPECT_EQ(rows, wanted);
}

TEST(SteamPrograms, ListsTheGamesOfEveryLibraryByTheirExecutables) {
  const SteamFolder folder;
  folder.WriteLibraries();
  const fs::path common = folder.steam() / "steamapps" / "common";
  ExpectRows(platform::SteamPrograms(folder.steam()),
             {
                 {"Comet Game", common / "Comet" / "Comet-Game.exe"},
                 {"Old: Layout Game", folder.root() / "Old Library/steamapps/common/Old/old-layout_game.exe"},
                 {"Two Tools — beta.exe", folder.root() / "Library Two/steamapps/common/TwoTools/beta.exe"},
                 {"Two Tools — bin\\alpha.exe", folder.root() / "Library Two/steamapps/common/TwoTools/bin/alpha.exe"},
             });
}

// The padding is a comment line of 1,048,576 letters plus its slashes, blank and line end, so the
// file passes the limit while its list stays valid. Only the size can then explain why the other
// two libraries vanish; Steam's own folder needs no list.
TEST(SteamPrograms, ALibraryListOverOneMebibyteIsIgnored) {
  const SteamFolder folder;
  folder.WriteLibraries("// " + std::string(1024 * 1024, 'x') + "\n");
  ExpectRows(platform::SteamPrograms(folder.steam()),
             {{"Comet Game", folder.steam() / "steamapps" / "common" / "Comet" / "Comet-Game.exe"}});
}

// Everything the full enumeration is tested on, planted once for the program
// (the walk takes a while under Wine) and removed at its end.
class Planted : public ::testing::Environment {
 public:
  void SetUp() override;
  // The order matters: RegDeleteKeyW refuses a key that still has subkeys, so the planted keys are
  // let go before Valve is deleted. The temporary folder with all the programs goes last.
  void TearDown() override {
    keys_.clear();
    if (madeValve_) RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Valve");
    std::error_code ignored;
    fs::remove_all(startMenu_, ignored);
    steam_.reset();
  }

  // Static, so that tests can read the paths without reaching the environment object. They are
  // empty until SetUp has run, which is before the first test.
  static inline fs::path atlas, beacon, comet, wide, uninstaller, core;

 private:
  // Plants one uninstall entry and keeps it in keys_ until TearDown. The view is 0 or a WOW64 flag
  // that picks the registry view. Without a component number, no SystemComponent value is written.
  // A failed ASSERT leaves just this method, so SetUp goes on to the next entry.
  void Key(HKEY root, const std::wstring& name, REGSAM view,
           std::initializer_list<std::pair<const wchar_t*, std::wstring>> texts, std::optional<DWORD> component = {}) {
    auto key = std::make_unique<PlantedKey>(root, kUninstall + name, view);
    ASSERT_TRUE(key->made()) << platform::ToUtf8(name);
    for (const auto& [value, text] : texts) ASSERT_TRUE(key->SetText(value, text));
    if (component) {
      ASSERT_TRUE(key->SetNumber(L"SystemComponent", *component));
    }
    keys_.push_back(std::move(key));
  }

  std::unique_ptr<SteamFolder> steam_;
  fs::path startMenu_;
  bool madeValve_ = false;
  std::vector<std::unique_ptr<PlantedKey>> keys_;
};

void Planted::SetUp() {
  // Shell links are COM objects, so the apartment is held for the whole of SetUp.
  const platform::ComApartment com;
  steam_ = std::make_unique<SteamFolder>();
  // The programs sit in the Steam test folder's root, so a single temporary folder holds
  // everything but the shortcuts and keys.
  const fs::path root = steam_->root() / "Programs";
  atlas = root / "Atlas Editor" / "atlas.exe";
  beacon = root / "Beacon" / "beacon.exe";
  wide = root / "Wide" / "wide.exe";
  uninstaller = root / "Atlas Editor" / "unins000.exe";
  core = root / "Orvantis" / "xray.exe";
  comet = steam_->steam() / "steamapps" / "common" / "Comet" / "Comet-Game.exe";
  // Comet is missing here because SteamFolder has planted it already.
  for (const fs::path& program : {atlas, beacon, wide, uninstaller, core}) PlantProgram(program);

  PWSTR programs = nullptr;
  // The create flag makes the Start menu folder in a prefix that does not have one yet.
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Programs, KF_FLAG_CREATE, nullptr, &programs)));
  // The process id keeps this run's folder apart from that of another run; the registry tag below
  // does the same for the keys.
  startMenu_ = fs::path(programs) / (L"Orvantis test " + std::to_wstring(GetCurrentProcessId()));
  // The shell allocated this text, and the caller has to free it, once the path has been copied
  // into startMenu_.
  CoTaskMemFree(programs);
  fs::create_directories(startMenu_ / "Tools");
  ASSERT_TRUE(PlantShortcut(startMenu_ / "Atlas Editor.lnk", atlas));
  ASSERT_TRUE(PlantShortcut(startMenu_ / "Tools" / "Beacon Viewer.lnk", beacon));
  ASSERT_TRUE(PlantShortcut(startMenu_ / "Core.lnk", core));

  const std::wstring tag = L"OrvantisTest-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  // The same program as the shortcut, named by its DisplayIcon with an index.
  Key(HKEY_CURRENT_USER, tag + L"atlas", 0,
      {{L"DisplayName", L"Atlas Editor (registry)"}, {L"DisplayIcon", L"\"" + atlas.wstring() + L"\",0"}});
  // Name-only: its name is already taken by the shortcut.
  Key(HKEY_CURRENT_USER, tag + L"beacon", 0, {{L"DisplayName", L"Beacon Viewer"}});
  // Name-only until Steam names its executable.
  Key(HKEY_CURRENT_USER, tag + L"comet", 0, {{L"DisplayName", L"Comet Game"}});
  // The variable must be expanded to see that this is a program of the Windows folder. The entry
  // is then expected to vanish altogether, not to stay as a name without an executable.
  Key(HKEY_CURRENT_USER, tag + L"notepad", 0,
      {{L"DisplayName", L"OrvantisTest Notepad"}, {L"DisplayIcon", L"%SystemRoot%\\system32\\notepad.exe"}});
  // The file does exist, but an uninstaller does not count as the entry's program, so a name-only
  // row is expected. The next entry ends the same way because its file is absent.
  Key(HKEY_CURRENT_USER, tag + L"unins", 0,
      {{L"DisplayName", L"OrvantisTest Uninstaller"}, {L"DisplayIcon", uninstaller.wstring()}});
  Key(HKEY_CURRENT_USER, tag + L"missing", 0,
      {{L"DisplayName", L"OrvantisTest Missing"}, {L"DisplayIcon", (root / "gone.exe").wstring()}});
  Key(HKEY_CURRENT_USER, tag + L"core", 0, {{L"DisplayName", L"OrvantisTest Core"}, {L"DisplayIcon", core.wstring()}});
  // SystemComponent set to 1 hides this entry, and ParentKeyName hides the next. Both point at
  // wide.exe, so its single row has to come from the Wide Viewer entry.
  Key(HKEY_CURRENT_USER, tag + L"component", 0,
      {{L"DisplayName", L"OrvantisTest Component"}, {L"DisplayIcon", wide.wstring()}}, 1);
  Key(HKEY_CURRENT_USER, tag + L"part", 0,
      {{L"DisplayName", L"OrvantisTest Part"}, {L"DisplayIcon", wide.wstring()}, {L"ParentKeyName", L"Other"}});
  // Goes to the 32-bit view of the machine's hive, which shows that this place is read besides the
  // current user's keys.
  Key(HKEY_LOCAL_MACHINE, tag + L"wide", KEY_WOW64_32KEY,
      {{L"DisplayName", L"Wide Viewer"}, {L"DisplayIcon", wide.wstring()}});

  // Steam's own key, in forward slashes as Steam writes it.
  ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Valve")) << "the prefix holds a Steam key of its own";
  // Set only after the check above has passed, so TearDown cannot delete a Valve key that was
  // there before the tests.
  madeValve_ = true;
  auto valve = std::make_unique<PlantedKey>(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", KEY_WOW64_32KEY);
  ASSERT_TRUE(valve->made());
  std::wstring steamPath = steam_->steam().wstring();
  std::replace(steamPath.begin(), steamPath.end(), L'\\', L'/');
  ASSERT_TRUE(valve->SetText(L"SteamPath", steamPath));
  keys_.push_back(std::move(valve));
}

TEST(ListPrograms, GathersEverySourceOnceAndLeavesOutWhatIsNoUserProgram) {
  const std::vector<InstalledProgram> programs = platform::ListPrograms();
  // Counts rows by executable whatever their name, which catches a program listed twice under two
  // names.
  auto withId = [&](const fs::path& path) {
    return std::count_if(programs.begin(), programs.end(),
                         [&](const InstalledProgram& p) { return Lower(p.id) == Lower(Utf8(path)); });
  };
  const struct {
    const char* name;
    std::optional<fs::path> id;  // empty path: name-only; none: no row of the name
  } cases[] = {
      {"Atlas Editor", Planted::atlas},
      {"Atlas Editor (registry)", std::nullopt},  // its executable came with the shortcut
      {"Beacon Viewer", Planted::beacon},
      {"Comet Game", Planted::comet},
      {"Wide Viewer", Planted::wide},
      {"OrvantisTest Uninstaller", fs::path()},
      {"OrvantisTest Missing", fs::path()},
      {"OrvantisTest Notepad", std::nullopt},
      {"OrvantisTest Core", std::nullopt},
      {"Core", std::nullopt},
      {"OrvantisTest Component", std::nullopt},
      {"OrvantisTest Part", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto named =
        std::count_if(programs.begin(), programs.end(), [&](const InstalledProgram& p) { return p.name == c.name; });
    if (!c.id) {
      EXPECT_EQ(named, 0) << c.name;
      continue;
    }
    // Has to stop the test on failure: the next line dereferences what Named returns, which is
    // null when no row has the name.
    ASSERT_EQ(named, 1) << c.name;
    const InstalledProgram& row = *Named(programs, c.name);
    EXPECT_EQ(Lower(row.id), Lower(Utf8(*c.id))) << c.name;
    // An icon is expected exactly when the row has an executable; a name-only row has none.
    EXPECT_EQ(IsPng(row.icon), !c.id->empty()) << c.name;
    EXPECT_EQ(row.source, "installed") << c.name;
    if (!c.id->empty()) {
      EXPECT_EQ(withId(*c.id), 1) << c.name;
    }
  }
  EXPECT_EQ(withId(Planted::core), 0);

  // This program runs: it is there by its file name.
  const fs::path self = ProgramFolder() / L"installed_programs_win_test.exe";
  ASSERT_EQ(withId(self), 1);
  const auto running = std::find_if(programs.begin(), programs.end(),
                                    [&](const InstalledProgram& p) { return Lower(p.id) == Lower(Utf8(self)); });
  EXPECT_EQ(running->name, "installed_programs_win_test.exe");
  EXPECT_EQ(running->source, "running");

  // Nothing of the Windows folder, although Wine's own processes run from it.
  wchar_t windows[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH);
  std::set<std::string> ids;
  std::set<std::string> nameOnly;
  for (const InstalledProgram& p : programs) {
    // The added backslash limits the match to the folder itself: with C:\Windows, a path under
    // "C:\Windows Tools" would not count.
    EXPECT_FALSE(Lower(p.id).starts_with(Lower(platform::ToUtf8(windows)) + "\\")) << p.id;
    // Each executable once, each name-only entry once.
    EXPECT_TRUE(p.id.empty() ? nameOnly.insert(Lower(p.name)).second : ids.insert(Lower(p.id)).second)
        << p.id << " " << p.name;
    EXPECT_TRUE(p.exists);
  }
  // Names compare by their bytes, so capitals come before small letters.
  EXPECT_TRUE(std::is_sorted(programs.begin(), programs.end(),
                             [](const InstalledProgram& a, const InstalledProgram& b) { return a.name < b.name; }));
}

TEST(ListPrograms, ThePluginAnswersTheListOnItsChannel) {
  PluginSession session;
  ASSERT_TRUE(session.loaded());
  const int id = session.host().Call("orvantis/prilozheniya", "spisok");
  // The answer needs the full walk over all sources, which is slow under Wine, hence the long
  // wait.
  ASSERT_TRUE(session.host().RunUntil([&] { return session.host().Answered(id); }, std::chrono::seconds(120)));
  const channel::Envelope answer = session.host().Answer(id);
  ASSERT_TRUE(answer.success);
  const channel::List* rows = answer.result.As<channel::List>();
  ASSERT_NE(rows, nullptr);
  const auto atlas = std::find_if(rows->begin(), rows->end(), [](const channel::Value& row) {
    const channel::Value* name = row.Find("name");
    return name != nullptr && *name == channel::Value("Atlas Editor");
  });
  ASSERT_NE(atlas, rows->end());
  const channel::Map& map = *atlas->As<channel::Map>();
  // Guards the indexing below, which relies on exactly five entries. The loop also fixes their
  // order, not just their presence.
  ASSERT_EQ(map.size(), 5u);
  const char* keys[] = {"id", "name", "icon", "exists", "source"};
  for (std::size_t i = 0; i < map.size(); ++i) EXPECT_EQ(map[i].key, channel::Value(keys[i]));
  EXPECT_EQ(Lower(*map[0].value.As<std::string>()), Lower(Utf8(Planted::atlas)));
  // The icon must travel as a byte list, not as a general list of numbers.
  ASSERT_TRUE(map[2].value.Is<channel::ByteList>());
  EXPECT_TRUE(IsPng(*map[2].value.As<channel::ByteList>()));
  EXPECT_EQ(map[3].value, channel::Value(true));
  EXPECT_EQ(map[4].value, channel::Value("installed"));
  // The list may be gathered on any thread, but each delivery for this call has to arrive on the
  // UI thread.
  for (const Delivery& delivery : session.host().Deliveries()) {
    if (delivery.callId == id) {
      EXPECT_TRUE(delivery.onUiThread);
    }
  }
}

// The variable exists only so that the call runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it, so nothing here may.
const auto* const kPlanted = ::testing::AddGlobalTestEnvironment(new Planted);

}  // namespace
}  // namespace orvantis::testing
