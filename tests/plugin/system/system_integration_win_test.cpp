/*
 * Checks autostart, secrets, flags and elevation on Windows by calling the plugin's functions and
 * then comparing their results with what Windows itself holds. ReadRaw and WriteRaw go round the
 * plugin in both directions, so a test can see the exact stored bytes or plant a malformed value
 * for the plugin to read. Tests built on WinSystemTest share one cleanup that runs before and
 * after each of them, so they can start by assuming their values are absent. Failures that a
 * working registry does not produce on demand come from substitute functions handed to the secret
 * reader, which also count handles and frees.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/platform/win/secure_storage.h"
#include "plugin/platform/autostart.h"
#include "plugin/platform/elevation.h"
#include "plugin/system/native_system_integration.h"
#include "plugin/platform/persistent_flags.h"
#include "plugin/platform/secret_store.h"
#include "tests/plugin/contracts/secret_store_contract.h"

// These use the real registry and DPAPI of the test prefix. The fixed keys
// the plugin uses (the Run value, the Secrets key) are removed after each test.

namespace orvantis {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kSecretsKey[] = L"Software\\Orvantis\\Secrets";
constexpr wchar_t kFlagsKey[] = L"Software\\Orvantis";
// Sits beside the real Secrets key, so the reader can be given hand-made values through its path
// argument. Both are subkeys of kFlagsKey, which therefore counts as empty only once they are
// gone.
constexpr wchar_t kTestSecretsKey[] = L"Software\\Orvantis\\TestSecrets";

using Bytes = std::vector<BYTE>;

struct RawValue {
  DWORD type = REG_NONE;
  Bytes bytes;
};

// The value exactly as stored (RegGetValue would add a missing terminator).
std::optional<RawValue> ReadRaw(const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  std::optional<RawValue> raw;
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and only reports type and size. The second fills a buffer of
  // that size and sets size to the bytes delivered, hence the resize. A value that grew in between
  // gives ERROR_MORE_DATA, and the result stays nullopt.
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    RawValue value{type, Bytes(size)};
    if (RegQueryValueExW(key, name, nullptr, &type, value.bytes.data(), &size) == ERROR_SUCCESS) {
      value.bytes.resize(size);
      raw = value;
    }
  }
  RegCloseKey(key);
  return raw;
}

// Creates the key when it is missing and otherwise opens it. ASSERT_EQ needs a void function and
// leaves only this helper, so after a failure here the calling test still runs on.
void WriteRaw(const wchar_t* path, const wchar_t* name, DWORD type, const Bytes& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The text's UTF-16 bytes with the terminating zero.
Bytes TextBytes(const std::wstring& text) {
  // wchar_t is two bytes on Windows, so L"abc" becomes (3 + 1) * 2 = 8 bytes. Reading one element
  // past size() is valid because c_str() is zero-terminated.
  const auto* begin = reinterpret_cast<const BYTE*>(text.c_str());
  return Bytes(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

// Makes a blob that DPAPI can open again under the same user. The const_cast only satisfies the
// struct's non-const pointer; the input is not written to. DPAPI allocates the output, so it is
// copied and then released with LocalFree. A failure gives an empty vector.
Bytes Protect(const std::string& plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"test", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  Bytes blob(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  return blob;
}

std::wstring ProgramPath() {
  // 32768 characters cover the longest path Windows supports, so the name is not cut off. The call
  // returns the length without the terminator, and the resize trims the string to just that.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The expected Run value, for example "C:\My Apps\test.exe" --autostart with the quotes included.
// Without them the space in the folder name would split the path.
std::wstring CommandFor(const std::wstring& program) { return L"\"" + program + L"\" --autostart"; }

// RegDeleteKeyW refuses a key that has subkeys but deletes one that still holds values, so both
// counts are checked first. A key with anything left in it stays, as does one that cannot be
// opened or queried.
void DeleteKeyIfEmpty(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subkeys = 0;
  DWORD values = 0;
  const bool empty = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subkeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKeyW(HKEY_CURRENT_USER, path);
}

class WinSystemTest : public ::testing::Test {
 protected:
  // Cleaning up first as well removes what an aborted run left behind, since a killed process
  // never reaches TearDown.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    // Only this one value goes, because other programs share the Run key. Both secret trees must
    // be deleted before DeleteKeyIfEmpty, which keeps kFlagsKey while it has subkeys. Results are
    // ignored, as a missing key or value is normal here.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Orvantis");
    RegDeleteTreeW(HKEY_CURRENT_USER, kSecretsKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestSecretsKey);
    for (const wchar_t* flag : {L"test-flag-a", L"test-flag-b"}) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kFlagsKey, flag);
    }
    DeleteKeyIfEmpty(kFlagsKey);
  }
};

using AutostartTest = WinSystemTest;

// The raw bytes prove what ReadAutostart alone cannot: the type, the quotes and the terminator.
// Switching off must delete the value, and doing so twice still counts as success.
TEST_F(AutostartTest, EnableStoresTheQuotedPathAndDisableRemovesIt) {
  EXPECT_FALSE(system::ReadAutostart());

  ASSERT_TRUE(system::WriteAutostart(true));
  const std::optional<RawValue> stored = ReadRaw(kRunKey, L"Orvantis");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored->bytes, TextBytes(CommandFor(ProgramPath()))) << "with the terminating zero";
  EXPECT_TRUE(system::ReadAutostart());

  EXPECT_TRUE(system::WriteAutostart(false));
  EXPECT_FALSE(ReadRaw(kRunKey, L"Orvantis"));
  EXPECT_FALSE(system::ReadAutostart());
  EXPECT_TRUE(system::WriteAutostart(false)) << "removing a missing value";
}

// ReadAutostart does more than read: a REG_SZ value that differs from this program's command still
// counts as on, and is replaced with the current command. The comparison is case-sensitive and
// ends at the first zero. Each case overwrites the value left by the one before.
TEST_F(AutostartTest, OnlyAStoredCommandThatDiffersIsRewritten) {
  const std::wstring command = CommandFor(ProgramPath());
  struct Case {
    const char* name;
    Bytes stored;
    bool rewritten;
  };
  // Holds the command, its zero, then "tail" and another zero, which is 10 bytes more than the
  // plain command. As text it equals the command, so the extra bytes must survive the read.
  Bytes withTail = TextBytes(command);
  const Bytes tail = TextBytes(L"tail");
  withTail.insert(withTail.end(), tail.begin(), tail.end());
  // (A value stored without its terminating zero cannot be set up here: Wine's
  // RegSetValueExW adds the missing zero.)
  const Case cases[] = {
      {"another path", TextBytes(L"\"C:\\Old\\orvantis.exe\" --autostart"), true},
      {"differs only in case", TextBytes(L"\"" + ProgramPath() + L"\" --AUTOSTART"), true},
      {"empty", TextBytes(L""), true},
      {"same up to the first zero", withTail, false},
  };
  for (const Case& c : cases) {
    WriteRaw(kRunKey, L"Orvantis", REG_SZ, c.stored);
    EXPECT_TRUE(system::ReadAutostart()) << c.name;
    const std::optional<RawValue> after = ReadRaw(kRunKey, L"Orvantis");
    ASSERT_TRUE(after) << c.name;
    EXPECT_EQ(after->type, static_cast<DWORD>(REG_SZ)) << c.name;
    EXPECT_EQ(after->bytes, c.rewritten ? TextBytes(command) : c.stored) << c.name;
  }
}

// The counterpart of the rewriting test: a value of another type or of excessive length reads as
// off, and the read must not repair it. The first two cases hold the right command bytes, so only
// the type can rule them out.
TEST_F(AutostartTest, ValuesNotInOurFormReadFalseAndStayAsTheyAre) {
  const std::wstring command = CommandFor(ProgramPath());
  struct Case {
    const char* name;
    DWORD type;
    Bytes stored;
  };
  // The last case is (1100 + 1) * 2 = 2202 bytes, just over the limit its name gives.
  const Case cases[] = {
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, TextBytes(command)},
      {"REG_BINARY", REG_BINARY, TextBytes(command)},
      {"longer than 2048 bytes", REG_SZ, TextBytes(std::wstring(1100, L'x'))},
  };
  for (const Case& c : cases) {
    WriteRaw(kRunKey, L"Orvantis", c.type, c.stored);
    EXPECT_FALSE(system::ReadAutostart()) << c.name;
    const std::optional<RawValue> after = ReadRaw(kRunKey, L"Orvantis");
    ASSERT_TRUE(after) << c.name;
    EXPECT_EQ(after->type, c.type) << c.name;
    EXPECT_EQ(after->bytes, c.stored) << c.name;
  }
}

// Run by AutostartTest.ProgramInACyrillicFolder from a copy of this program.
TEST(AutostartChild, DISABLED_EnableFromHere) {
  // A plain TEST has no fixture cleanup, so the value written here survives this process for the
  // parent to inspect. The DISABLED_ prefix keeps it out of ordinary runs.
  EXPECT_TRUE(system::WriteAutostart(true));
  EXPECT_TRUE(system::ReadAutostart());
}

// Runs the program from a path with Cyrillic letters, a space and a check mark, and expects that
// path in the registry unchanged. A conversion through a narrow code page on the way would lose
// characters.
TEST_F(AutostartTest, ProgramInACyrillicFolder) {
  wchar_t temp[MAX_PATH] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring folder = std::wstring(temp) + L"Орвантис тест ✓";
  const std::wstring copy = folder + L"\\программа.exe";
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), copy.c_str(), FALSE));

  // Not const, because CreateProcessW may modify the command line buffer it is given.
  std::wstring commandLine =
      L"\"" + copy + L"\" --gtest_filter=AutostartChild.DISABLED_EnableFromHere --gtest_also_run_disabled_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(
      CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  // The child must have ended before its registry value is read and its program file deleted,
  // since Windows does not delete a running executable.
  WaitForSingleObject(child.hProcess, INFINITE);
  // Starts as a failure, so the check below also fails if the exit code cannot be fetched.
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  // The copy and its folder go before the checks, because a failing ASSERT returns from the test
  // at once.
  DeleteFileW(copy.c_str());
  RemoveDirectoryW(folder.c_str());

  EXPECT_EQ(exitCode, 0u);
  const std::optional<RawValue> stored = ReadRaw(kRunKey, L"Orvantis");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bytes, TextBytes(CommandFor(copy)));
}

using SecretTest = WinSystemTest;
using testing::SecretStoreContract;

// Needs static lifetime: the suite below is instantiated with its address and uses it when the
// tests run later.
const testing::PrivateSecretStore kPrefixRegistry{
    // The test prefix's registry is the test's own.
    .checkPrivate = [] {},
    .cleanUp = [] { RegDeleteTreeW(HKEY_CURRENT_USER, kSecretsKey); },
};

INSTANTIATE_TEST_SUITE_P(Registry, SecretStoreContract, ::testing::Values(&kPrefixRegistry));

// Any bytes, DPAPI-protected: the registry never holds the value itself.
TEST_F(SecretTest, AnyBytesComeBackAndAreNotStoredInClear) {
  // The explicit length 3 keeps the leading zero byte; built from the literal alone, the string
  // would be empty. All three values go to the same name, so the later ones also test overwriting.
  const std::string values[] = {"пароль ✓", std::string("\0\x01\xff", 3), std::string(100000, 'x')};
  for (const std::string& value : values) {
    ASSERT_TRUE(system::WriteSecret("token", value));
    const SecretReadResult read = system::ReadSecret("token");
    EXPECT_EQ(read.status, SecretReadStatus::kFound);
    EXPECT_EQ(read.value, value);

    const std::optional<RawValue> stored = ReadRaw(kSecretsKey, L"token");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_BINARY));
    // std::search returns begin() for an empty pattern, which would look like a match, so empty
    // values are let through first.
    EXPECT_TRUE(value.empty() || std::search(stored->bytes.begin(), stored->bytes.end(), value.begin(), value.end()) ==
                                     stored->bytes.end())
        << "the plain value is in the registry";
  }
}

TEST_F(SecretTest, WithoutTheSecretsKeyDeleteSucceedsAndReadIsAbsent) {
  EXPECT_TRUE(system::DeleteSecret("token"));
  EXPECT_EQ(system::ReadSecret("token").status, SecretReadStatus::kAbsent);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSecretsKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
      << "deleting must not create the key";
}

// An empty name would address the key's default value, and the bytes 0xff 0xfe are not valid
// UTF-8. Reading must report kFailed rather than kAbsent, so that a bad name is not taken for a
// missing secret.
TEST_F(SecretTest, KeysThatAreNotTextAreRefused) {
  for (const std::string& key : {std::string(), std::string("\xff\xfe")}) {
    EXPECT_FALSE(system::WriteSecret(key, "value"));
    EXPECT_EQ(system::ReadSecret(key).status, SecretReadStatus::kFailed);
    EXPECT_FALSE(system::DeleteSecret(key));
  }
  EXPECT_FALSE(ReadRaw(kSecretsKey, L"")) << "nothing went to the key's default value";
}

// Separates "nothing there" from "something there that is no secret". A missing value and a
// missing key path both give kMissing, while a wrong type, an empty value or bytes that DPAPI
// rejects give kFailure with an empty result.
TEST_F(SecretTest, ReadTellsSecretsFromOtherValues) {
  WriteRaw(kTestSecretsKey, L"protected", REG_BINARY, Protect("пароль ✓"));
  WriteRaw(kTestSecretsKey, L"text", REG_SZ, TextBytes(L"abc"));
  WriteRaw(kTestSecretsKey, L"empty", REG_BINARY, {});
  WriteRaw(kTestSecretsKey, L"number", REG_DWORD, {1, 0, 0, 0});
  WriteRaw(kTestSecretsKey, L"garbage", REG_BINARY, Bytes(64, 0x5a));
  struct Case {
    const wchar_t* path;
    const char* key;
    std::int32_t status;
  };
  const Case cases[] = {
      {kTestSecretsKey, "protected", secure_storage::kFound},
      {kTestSecretsKey, "text", secure_storage::kFailure},
      {kTestSecretsKey, "empty", secure_storage::kFailure},
      {kTestSecretsKey, "number", secure_storage::kFailure},
      {kTestSecretsKey, "garbage", secure_storage::kFailure},
      {kTestSecretsKey, "missing", secure_storage::kMissing},
      {L"Software\\Orvantis\\NoSuchKey\\Deeper", "protected", secure_storage::kMissing},
  };
  for (const Case& c : cases) {
    const secure_storage::ReadResult read = secure_storage::Read(c.key, c.path);
    EXPECT_EQ(read.status, c.status) << c.key;
    EXPECT_EQ(read.value, c.status == secure_storage::kFound ? "пароль ✓" : "") << c.key;
  }
}

// Stand-ins for the Win32 calls, counting what the reader opens and frees.
struct Calls {
  int opened = 0;
  int closed = 0;
  int queries = 0;
  int freed = 0;
} calls;

// Counts successful opens only, since a failed open yields no handle to close. That lets the test
// demand equal numbers of opens and closes in every case.
LSTATUS WINAPI CountingOpen(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY key) {
  const LSTATUS status = RegOpenKeyExW(parent, path, options, access, key);
  if (status == ERROR_SUCCESS) ++calls.opened;
  return status;
}
LSTATUS WINAPI OpenDenied(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) { return ERROR_ACCESS_DENIED; }
LSTATUS WINAPI OpenPathMissing(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) { return ERROR_PATH_NOT_FOUND; }
LSTATUS WINAPI CountingClose(HKEY key) {
  ++calls.closed;
  return RegCloseKey(key);
}
LSTATUS WINAPI QueryDenied(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return ERROR_ACCESS_DENIED; }
// Lets the size query through and fails the next one, as happens when another process enlarges the
// value between the two calls.
LSTATUS WINAPI SecondQueryGrew(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (++calls.queries == 2) return ERROR_MORE_DATA;
  return RegQueryValueExW(key, name, reserved, type, data, size);
}
// Performs the real query, then changes the reported type on the second call. The data is still a
// valid blob, so only a second look at the type can reject it.
LSTATUS WINAPI SecondQueryRetyped(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  const LSTATUS status = RegQueryValueExW(key, name, reserved, type, data, size);
  if (++calls.queries == 2) *type = REG_SZ;
  return status;
}
BOOL WINAPI UnprotectFails(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  return FALSE;
}
HLOCAL WINAPI CountingFree(HLOCAL memory) {
  ++calls.freed;
  return LocalFree(memory);
}

// Replaces one call at a time and checks status, value and cleanup together. Memory is freed once
// on success and not at all elsewhere, because DPAPI has then handed out no buffer.
TEST_F(SecretTest, ReadReportsEachFailingCallAndClosesWhatItOpened) {
  WriteRaw(kTestSecretsKey, L"token", REG_BINARY, Protect("value"));
  const secure_storage::ReadApi counting{CountingOpen, RegQueryValueExW, CountingClose, CryptUnprotectData,
                                         CountingFree};
  struct Case {
    const char* name;
    secure_storage::ReadApi api;
    std::int32_t status;
    int freed;
  };
  // Copies the counting table and changes one entry, so the other calls keep working and each
  // failure has a single cause.
  auto with = [&counting](auto change) {
    secure_storage::ReadApi api = counting;
    change(api);
    return api;
  };
  const Case cases[] = {
      {"all calls work", counting, secure_storage::kFound, 1},
      {"open denied", with([](auto& api) { api.openKey = OpenDenied; }), secure_storage::kFailure, 0},
      {"path missing", with([](auto& api) { api.openKey = OpenPathMissing; }), secure_storage::kMissing, 0},
      {"size query denied", with([](auto& api) { api.queryValue = QueryDenied; }), secure_storage::kFailure, 0},
      {"value grew", with([](auto& api) { api.queryValue = SecondQueryGrew; }), secure_storage::kFailure, 0},
      {"type changed", with([](auto& api) { api.queryValue = SecondQueryRetyped; }), secure_storage::kFailure, 0},
      {"unprotect fails", with([](auto& api) { api.unprotectData = UnprotectFails; }), secure_storage::kFailure, 0},
  };
  for (const Case& c : cases) {
    // Must be reset for each case: the query substitutes act on exactly the second call, and the
    // counts are compared per case.
    calls = {};
    const secure_storage::ReadResult read = secure_storage::Read("token", kTestSecretsKey, c.api);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.value, c.status == secure_storage::kFound ? "value" : "") << c.name;
    EXPECT_EQ(calls.closed, calls.opened) << c.name;
    EXPECT_EQ(calls.freed, c.freed) << c.name;
  }
}

using FlagsTest = WinSystemTest;

// The bytes are the little-endian DWORD, so 1 is stored as 1, 0, 0, 0. Clearing a flag stores zero
// rather than deleting the value, yet a flag never written also reads false.
TEST_F(FlagsTest, FlagsRoundTripAsDwords) {
  EXPECT_FALSE(system::ReadFlag("test-flag-a"));

  ASSERT_TRUE(system::WriteFlag("test-flag-a", true));
  EXPECT_TRUE(system::ReadFlag("test-flag-a"));
  EXPECT_FALSE(system::ReadFlag("test-flag-b"));
  const std::optional<RawValue> on = ReadRaw(kFlagsKey, L"test-flag-a");
  ASSERT_TRUE(on);
  EXPECT_EQ(on->type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(on->bytes, (Bytes{1, 0, 0, 0}));

  ASSERT_TRUE(system::WriteFlag("test-flag-a", false));
  EXPECT_FALSE(system::ReadFlag("test-flag-a"));
  EXPECT_EQ(ReadRaw(kFlagsKey, L"test-flag-a")->bytes, (Bytes{0, 0, 0, 0}));
}

TEST_F(FlagsTest, OnlyADwordCounts) {
  // L"1" with its terminator takes four bytes, the size of a DWORD, so the type has to be checked
  // and not just the length.
  WriteRaw(kFlagsKey, L"test-flag-b", REG_SZ, TextBytes(L"1"));
  EXPECT_FALSE(system::ReadFlag("test-flag-b"));
  EXPECT_FALSE(system::WriteFlag("", true)) << "the key's default value is no flag";
}

// RestartElevated is not run: under Wine "runas" simply starts the copy, and
// success ends this process.
TEST(ElevationTest, AgreesWithTheTokensEnabledGroups) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(sid);
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  // This call is meant to fail: with no buffer it only reports the size needed. The SID pointers
  // in the filled result point into buffer, which must outlive the loop.
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), size, &size));
  CloseHandle(token);

  bool administrator = false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    // A UAC-filtered token keeps the group for deny only, not enabled.
    if (EqualSid(groups->Groups[i].Sid, sid) && (groups->Groups[i].Attributes & SE_GROUP_ENABLED) != 0) {
      administrator = true;
    }
  }
  EXPECT_EQ(system::IsProcessElevated(), administrator);
}

}  // namespace
}  // namespace orvantis
