/*
 * Rebuilds a record from a line of JSON, field by field, and writes it out anew instead of passing
 * the line on. The small readers each return none for a missing or malformed value, and
 * decodeRecord joins their results into one verdict. isFresh is independent of that: it reads
 * nothing but the time, so a fresh record is not necessarily a valid one. Both public functions
 * turn exceptions into a refusal, as noexcept demands.
 */
#include "app/core/diagnostics/stored_record.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/core/diagnostics/diagnostic_identity.h"
#include "app/core/diagnostics/diagnostic_operation.h"
#include "app/core/diagnostics/diagnostic_record.h"
#include "app/core/diagnostics/failure_category.h"
#include "app/core/diagnostics/safe_stack.h"

namespace orvantis {

namespace {

using Json = nlohmann::json;

// The window is wider into the past than into the future; the lead leaves room for a clock that
// was set back a little after the record was written.
constexpr std::chrono::days kFreshAge{7};
constexpr std::chrono::seconds kFreshLead{300};

// Characters, not bytes: continuation bytes of UTF-8 do not count.
std::size_t characterCount(std::string_view text) {
  // A byte of the form 10xxxxxx continues a character, so the two bytes 0xC3 0xA9 count as one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

std::optional<std::string> text(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

template <NamedDiagnosticEnum E>
std::optional<E> name(const Json& object, const char* key) {
  const auto value = text(object, key);
  return value ? fromText<E>(*value) : std::nullopt;
}

// Absent (or null) counts as the first value, "unknown".
template <NamedDiagnosticEnum E>
std::optional<E> optionalName(const Json& object, const char* key) {
  const auto found = object.find(key);
  // Only a missing value is forgiven. A present one that is no string or no known name still gives
  // none and rejects the record.
  if (found == object.end() || found->is_null()) return E{};
  return name<E>(object, key);
}

// Accepts whole numbers from zero up. The signed branch is needed because the JSON type keeps
// signed and unsigned integers apart; negative numbers and fractions give none.
std::optional<std::uint64_t> mono(const Json& object) {
  const auto found = object.find("mono");
  if (found == object.end()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(found->get<std::int64_t>());
  }
  return std::nullopt;
}

// A missing or non-array stack gives none, which rejects the record, while an empty array is
// valid. Bad members are merely left out.
std::optional<std::vector<std::string>> stack(const Json& object) {
  const auto found = object.find("stack");
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> kept;
  std::size_t seen = 0;
  for (const Json& member : *found) {
    if (!member.is_string()) continue;
    // Counts strings looked at, not strings kept: if the first two of ten are refused, six remain.
    // Members that are no strings do not count.
    if (seen++ == kStackLimit) break;
    const auto& location = member.get_ref<const std::string&>();
    if (isSafeLocation(location)) kept.push_back(location);
  }
  return kept;
}

std::optional<UtcTime> utc(const Json& object) {
  const auto value = text(object, "utc");
  return value ? parseUtc(*value) : std::nullopt;
}

std::optional<Json> decodeObject(std::string_view line) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which is no object
  // and so fails the next test.
  Json json = Json::parse(line, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

std::optional<DiagnosticRecord> decodeRecord(std::string_view line) {
  // Checked before parsing, so an overlong line costs no more than a count.
  if (characterCount(line) > kStoredLineLimit) return std::nullopt;
  const auto json = decodeObject(line);
  if (!json) return std::nullopt;
  const auto source = name<DiagnosticSource>(*json, "source");
  const auto code = name<DiagnosticCode>(*json, "code");
  const auto stage = name<DiagnosticStage>(*json, "stage");
  const auto severity = name<DiagnosticSeverity>(*json, "severity");
  const auto action = optionalName<DiagnosticAction>(*json, "action");
  const auto route = optionalName<DiagnosticRoute>(*json, "route");
  const auto incident = text(*json, "incident");
  const auto monotonic = mono(*json);
  const auto error = text(*json, "error");
  const auto version = text(*json, "version");
  const auto build = text(*json, "build");
  const auto platform = text(*json, "platform");
  const auto locations = stack(*json);
  const auto time = utc(*json);
  // The order within each pair matters: a value is tested for presence before it is dereferenced.
  if (!source || !code || !stage || !severity || !action || !route || !monotonic || !incident ||
      !isIncident(*incident) || !error || !isSafeFailureCategory(*error) || !version ||
      !isSafeVersion(*version) || !build || !isSafeBuild(*build) || !platform ||
      !isSafePlatform(*platform) || !locations || !time) {
    return std::nullopt;
  }
  // The values are matched by position, and several neighbours are strings, so a swapped pair
  // would still compile.
  return DiagnosticRecord{*time,  *monotonic, *version, *build,    *platform, *source, *code,
                          *stage, *action,    *route,   *severity, *incident, *error,  *locations};
}

}  // namespace

std::optional<std::string> safeStored(std::string_view line) noexcept {
  try {
    const auto record = decodeRecord(line);
    if (!record) return std::nullopt;
    // Encoding from the decoded fields is what drops unknown keys and gives every accepted line
    // the same form.
    return encodeRecord(*record);
  } catch (...) {
    return std::nullopt;
  }
}

bool isFresh(std::string_view record, std::chrono::system_clock::time_point now) noexcept {
  try {
    const auto json = decodeObject(record);
    const auto time = json ? utc(*json) : std::nullopt;
    if (!time) return false;
    // Cut to microseconds, the precision of the stored time, so the comparison at the edges is
    // exact: a record dated precisely 300 seconds ahead still passes.
    const auto at = std::chrono::floor<std::chrono::microseconds>(now);
    return *time >= at - kFreshAge && *time <= at + kFreshLead;
  } catch (...) {
    return false;
  }
}

}  // namespace orvantis
