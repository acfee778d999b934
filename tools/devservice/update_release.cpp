/*
 * Checks an `update` section and turns it into a release with its installers' bytes already in
 * memory. parseUpdateRelease settles the sequence, key id and signing key, then parseEntry builds
 * each platform's entry from a checked path and a file's or generated bytes. The checks report
 * through refuse, whose exception ends the parse, so a caller never gets a partly filled release.
 */
#include "tools/devservice/update_release.h"

#include <algorithm>
#include <stdexcept>

#include "tools/devservice/artifact_bytes.h"
#include "tools/devservice/private_file.h"

namespace orvantis::devservice {
namespace {

using Json = nlohmann::ordered_json;

// Generated installers live in memory for the whole run.
constexpr std::int64_t kLargestGenerated = std::int64_t{256} << 20;
constexpr const char* kDownloadFolder = "/dl/";

[[noreturn]] void refuse(const std::string& reason) { throw std::invalid_argument(reason); }

std::optional<SigningKey> signingKeyNamed(const std::string& name) {
  if (name == "primary") return SigningKey::primary;
  if (name == "rescue") return SigningKey::rescue;
  if (name == "foreign") return SigningKey::foreign;
  return std::nullopt;
}

// The caller makes sure `key` is present: for a missing one, at() throws the JSON library's own
// exception instead of a refusal.
std::string text(const Json& object, const char* key, const std::string& where) {
  const Json& value = object.at(key);
  if (!value.is_string() || value.get<std::string>().empty()) refuse(where + "." + key + " must be a non-empty text");
  return value.get<std::string>();
}

std::string downloadPath(const Json& entry, const std::string& where) {
  if (!entry.contains("path")) refuse(where + ": missing path");
  const std::string path = text(entry, "path", where);
  // rfind at position 0 is a starts-with test: "/dl/app.exe" gives "app.exe", while
  // "/other/app.exe" gives an empty name and is refused just as a bare "/dl/" is.
  const std::string name = path.rfind(kDownloadFolder, 0) == 0 ? path.substr(std::string(kDownloadFolder).size()) : "";
  if (name.empty() || name.find_first_of("/?#") != std::string::npos) {
    refuse(where + ".path must be /dl/ and a file name");
  }
  return path;
}

std::string installerBytes(const Json& entry, const std::string& where) {
  // Equal answers mean both members or neither, so one comparison refuses both cases.
  if (entry.contains("file") == entry.contains("generate")) refuse(where + ": give exactly one of file and generate");
  if (entry.contains("file")) {
    const std::string file = text(entry, "file", where);
    auto bytes = readWholeFile(file);
    if (!bytes) refuse(where + ": cannot read " + file);
    return std::move(*bytes);
  }
  const Json& count = entry.at("generate");
  // The integer test comes first because get would cut a fraction silently. An unsigned value too
  // large for int64 turns negative and is refused by the lower bound.
  if (!count.is_number_integer() || count.get<std::int64_t>() < 0 || count.get<std::int64_t>() > kLargestGenerated) {
    refuse(where + ".generate must be a byte count from 0 to 256 MiB");
  }
  return generatedBytes(entry.at("path").get<std::string>(), count.get<std::size_t>());
}

UpdateEntry parseEntry(const std::string& platform, const Json& given) {
  const std::string where = "update." + platform;
  if (!given.is_object()) refuse(where + " must be an object");
  // Braced initialisers run left to right, so downloadPath has checked `path` before
  // installerBytes reads it unchecked for generated bytes.
  UpdateEntry entry{platform, downloadPath(given, where), installerBytes(given, where), Json::object()};
  for (const auto& [key, value] : given.items()) {
    if (key != "path" && key != "file" && key != "generate") entry.published[key] = value;
  }
  // A stated hash or size is kept as given and is not compared with the bytes.
  if (!entry.published.contains("sha256")) entry.published["sha256"] = sha256Hex(entry.bytes);
  if (!entry.published.contains("size")) entry.published["size"] = static_cast<std::int64_t>(entry.bytes.size());
  return entry;
}

}  // namespace

// Compares the whole path exactly. The pointer leads into `entries`, so it is valid only while the
// release lives and that list is unchanged.
const UpdateEntry* UpdateRelease::entryAt(const std::string& path) const {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const UpdateEntry& entry) { return entry.path == path; });
  return found == entries.end() ? nullptr : &*found;
}

std::optional<UpdateRelease> parseUpdateRelease(const Json& section) {
  if (section.is_null()) return std::nullopt;
  if (!section.is_object()) refuse("update must be an object or null");
  static const char* const known[] = {"sequence", "key_id", "sign_with", "windows", "linux"};
  for (const auto& [key, value] : section.items()) {
    if (std::find(std::begin(known), std::end(known), key) == std::end(known)) refuse("unknown update member: " + key);
  }
  UpdateRelease release;
  if (section.contains("sequence")) {
    if (!section.at("sequence").is_number_integer()) refuse("update.sequence must be an integer");
    release.sequence = section.at("sequence").get<std::int64_t>();
  }
  if (section.contains("key_id")) release.keyId = text(section, "key_id", "update");
  if (section.contains("sign_with")) {
    const auto key = signingKeyNamed(text(section, "sign_with", "update"));
    if (!key) refuse("update.sign_with must be primary, rescue or foreign");
    release.signWith = *key;
  } else {
    // Without sign_with the key id also picks the key: "rescue" signs with the rescue key, while
    // an id such as "test" needs sign_with. The foreign key has to be asked for by sign_with.
    const auto key = signingKeyNamed(release.keyId);
    if (!key || *key == SigningKey::foreign) refuse("update.key_id " + release.keyId + " names no key: give sign_with");
    release.signWith = *key;
  }
  // This order keeps windows before linux whatever the section's own order; a null platform counts
  // as absent.
  for (const char* platform : {"windows", "linux"}) {
    if (section.contains(platform) && !section.at(platform).is_null()) {
      release.entries.push_back(parseEntry(platform, section.at(platform)));
    }
  }
  // entryAt returns the first match, so with a shared path the second installer could never be
  // reached.
  if (release.entries.size() == 2 && release.entries[0].path == release.entries[1].path) {
    refuse("update.windows and update.linux need paths of their own");
  }
  return release;
}

}  // namespace orvantis::devservice
