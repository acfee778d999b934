/*
 * Reads one platform's manifest entry in two steps. The lenient step needs only version, build and
 * URL and leaves other unusable fields empty; the secure step runs it first, then refuses the
 * entry unless the values needed to download and check an installer are present and well formed.
 */
#include "app/core/updates/update_info.h"

#include <algorithm>

#include "app/core/security_boundaries/url_policy.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::updates {
namespace {

constexpr int kSha256HexLength = 64;

bool isLowerHex(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace

std::optional<UpdateInfo> UpdateInfo::fromJson(const nlohmann::json& entry) {
  const std::optional<QString> version = answers::optionalText(entry, "version");
  const std::optional<std::int64_t> build = answers::optionalInteger(entry, "build");
  const std::optional<QString> url = answers::optionalText(entry, "url");
  if (!version || version->isEmpty() || !build || !url || url->isEmpty()) return std::nullopt;
  UpdateInfo info{.version = *version, .build = *build, .url = *url};
  // Lowered before the secure step tests for lower-case hex, so a digest written "AB..." is
  // accepted and kept as "ab...".
  if (const std::optional<QString> sha256 = answers::optionalText(entry, "sha256")) info.sha256 = sha256->toLower();
  info.size = answers::optionalInteger(entry, "size");
  info.notes = answers::optionalText(entry, "notes");
  info.mandatory = answers::exactlyTrue(entry, "mandatory");
  return info;
}

std::optional<UpdateInfo> UpdateInfo::fromSecureJson(const nlohmann::json& entry, const ServiceHosts& hosts) {
  std::optional<UpdateInfo> info = fromJson(entry);
  if (!info || info->build <= 0 || !security::UrlPolicy::update(info->url, hosts)) return std::nullopt;
  // The length is tested too because isLowerHex holds for an empty text.
  if (!info->sha256 || info->sha256->size() != kSha256HexLength || !isLowerHex(*info->sha256)) return std::nullopt;
  if (!info->size || *info->size <= 0) return std::nullopt;
  return info;
}

}  // namespace orvantis::updates
