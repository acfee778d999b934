// The per-user system proxy: WinINet's per-connection options of the default
// connection, mirrored into the Internet Settings registry values that older
// programs read.

#include <windows.h>
#include <wininet.h>

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "plugin/platform/system_proxy.h"
#include "plugin/platform/win/wide_text.h"

namespace orvantis::platform {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
// The 172.16 to 172.31 private range has to be spelled out block by block, because a wildcard such
// as 172.* would also match public addresses.
constexpr char kBypass[] =
    "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;"
    "172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*";

// The numbers the system keeps as DWORDs, written in decimal; none for
// anything else, so damaged text never reaches the system.
std::optional<DWORD> ParseDword(const std::string& text) {
  DWORD value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "12a" stops early, "-1" is no unsigned number and
  // "4294967296" overflows, so all three give nothing.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A missing entry yields the fallback, but an entry that is present and malformed yields nothing,
// so callers can tell the two apart.
std::optional<DWORD> NumberOr(const ProxySettings& settings, const char* name, DWORD fallback) {
  const auto it = settings.find(name);
  return it == settings.end() ? std::optional<DWORD>(fallback) : ParseDword(it->second);
}

// A text value of any length; the stored bytes may lack their terminator.
std::optional<std::wstring> ReadText(HKEY key, const wchar_t* name) {
  // The size is asked for first and the text read second. Another program can lengthen the value
  // in between, so the loop starts over with a fresh size when the buffer proves too small.
  for (;;) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    // The extra character keeps the buffer non-empty and leaves room for a terminator: 10 stored
    // bytes give 6 characters, a 12-byte buffer.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew in between
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // size now holds the bytes really returned, which may be fewer than the buffer. Cutting at the
    // first null then drops the terminator and whatever follows it.
    text.resize(size / sizeof(wchar_t));
    if (const std::size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
    return text;
  }
}

// Takes ownership of a string that WinINet allocated: it is copied as UTF-8 and then released with
// GlobalFree, so the pointer is dead afterwards. Null becomes an empty text.
std::string TakeText(LPWSTR text) {
  if (text == nullptr) return {};
  std::string value = ToUtf8(text);
  GlobalFree(text);
  return value;
}

// Fetches all four options in one call. The list's connection name stays null, which selects the
// default connection, and settings is left untouched when the query fails.
bool QueryOptions(ProxySettings& settings) {
  INTERNET_PER_CONN_OPTIONW options[4] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
  INTERNET_PER_CONN_OPTION_LISTW list{};
  list.dwSize = sizeof list;
  list.dwOptionCount = 4;
  list.pOptions = options;
  DWORD size = sizeof list;
  if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    return false;
  }
  settings["flags"] = std::to_string(options[0].Value.dwValue);
  settings["server"] = TakeText(options[1].Value.pszValue);
  settings["bypass"] = TakeText(options[2].Value.pszValue);
  settings["autoconfig"] = TakeText(options[3].Value.pszValue);
  return true;
}

// Applies the four options in one call. A missing text entry is sent as an empty string and
// missing flags mean a direct connection, so an empty map switches the proxy off.
bool SetOptions(const ProxySettings& settings) {
  const auto text = [&](const char* name) {
    const auto it = settings.find(name);
    return it == settings.end() ? std::wstring() : ToWide(it->second);
  };
  // These strings must stay alive until InternetSetOptionW returns, because the options below hold
  // only pointers into their buffers.
  std::wstring server = text("server");
  std::wstring bypass = text("bypass");
  std::wstring autoconfig = text("autoconfig");
  const std::optional<DWORD> flags = NumberOr(settings, "flags", PROXY_TYPE_DIRECT);
  // Damaged flags stop the call before the system has been changed.
  if (!flags) return false;
  INTERNET_PER_CONN_OPTIONW options[4] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[0].Value.dwValue = *flags;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[1].Value.pszValue = server.data();
  options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  options[2].Value.pszValue = bypass.data();
  options[3].dwOption = INTERNET_PER_CONN_AUTOCONFIG_URL;
  options[3].Value.pszValue = autoconfig.data();
  INTERNET_PER_CONN_OPTION_LISTW list{};
  list.dwSize = sizeof list;
  list.dwOptionCount = 4;
  list.pOptions = options;
  return InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list) != 0;
}

// A value that is absent or has the wrong type leaves no entry in settings. WriteRegistry takes a
// missing entry as an order to delete the value, so absence survives a read followed by a write.
void ReadRegistry(HKEY key, ProxySettings& settings) {
  DWORD enable = 0;
  DWORD size = sizeof enable;
  DWORD type = 0;
  if (RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD) {
    settings["registry.ProxyEnable"] = std::to_string(enable);
  }
  for (const wchar_t* name : {L"ProxyServer", L"ProxyOverride"}) {
    if (std::optional<std::wstring> text = ReadText(key, name)) settings["registry." + ToUtf8(name)] = ToUtf8(*text);
  }
}

// Makes the registry match settings: entries that are present are written, the others deleted, and
// deleting a value that is already gone counts as success. One failed value does not keep the rest
// from being tried; ok only remembers that something failed. A malformed ProxyEnable is the
// exception and returns before anything is touched.
bool WriteRegistry(HKEY key, const ProxySettings& settings) {
  bool ok = true;
  if (const auto it = settings.find("registry.ProxyEnable"); it != settings.end()) {
    const std::optional<DWORD> parsed = ParseDword(it->second);
    if (!parsed) return false;
    const DWORD enable = *parsed;
    ok &= RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable),
                         sizeof enable) == ERROR_SUCCESS;
  } else {
    const LSTATUS status = RegDeleteValueW(key, L"ProxyEnable");
    ok &= status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  for (const wchar_t* name : {L"ProxyServer", L"ProxyOverride"}) {
    const auto it = settings.find("registry." + ToUtf8(name));
    if (it == settings.end()) {
      const LSTATUS status = RegDeleteValueW(key, name);
      ok &= status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
      continue;
    }
    const std::wstring value = ToWide(it->second);
    // The byte count includes the terminator: a 3-character text is stored as (3 + 1) * 2 = 8
    // bytes.
    ok &= RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  return ok;
}

}  // namespace

// Only a failed WinINet query makes the whole read fail. If the registry key cannot be opened, the
// result simply has no "registry." entries.
std::optional<ProxySettings> ReadSystemProxy() {
  ProxySettings settings;
  if (!QueryOptions(settings)) return std::nullopt;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    ReadRegistry(key, settings);
    RegCloseKey(key);
  }
  return settings;
}

// The WinINet options go first, and if they are refused neither the registry nor running programs
// hear of the change. A registry failure afterwards still sends the notices but returns false, so
// false does not mean that nothing changed.
bool WriteSystemProxy(const ProxySettings& settings) {
  if (!SetOptions(settings)) return false;
  HKEY key = nullptr;
  bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                            nullptr, &key, nullptr) == ERROR_SUCCESS;
  if (ok) {
    ok = WriteRegistry(key, settings);
    RegCloseKey(key);
  }
  // Running programs pick the change up on these notices. Wine answers the
  // refresh with 12018 while Windows accepts it, so neither outcome decides
  // success: the options above are already in effect.
  InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
  return ok;
}

// Checks, without touching the system, the two numeric entries that SetOptions and WriteRegistry
// would reject. The fallback of 0 is never written; it only lets a missing entry pass.
bool CanWrite(const ProxySettings& settings) {
  for (const char* name : {"flags", "registry.ProxyEnable"}) {
    if (!NumberOr(settings, name, 0)) return false;
  }
  return true;
}

ProxySettings LocalProxySettings(int socksPort, int httpPort) {
  const std::string http = "127.0.0.1:" + std::to_string(httpPort);
  const std::string server =
      "http=" + http + ";https=" + http + ";socks=127.0.0.1:" + std::to_string(socksPort);
  return {
      {"flags", std::to_string(PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY)},
      {"server", server},
      {"bypass", kBypass},
      {"autoconfig", ""},
      {"registry.ProxyEnable", "1"},
      {"registry.ProxyServer", server},
      {"registry.ProxyOverride", kBypass},
  };
}

}  // namespace orvantis::platform
