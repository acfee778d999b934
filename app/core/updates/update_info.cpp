#include "app/core/updates/update_info.h"

#include <algorithm>

#include "app/core/security_boundaries/url_policy.h"

namespace orvantis::updates {
namespace {

constexpr int kSha256HexLength = 64;

std::optional<QString> textOf(const nlohmann::json& entry, const char* key) {
  const auto member = entry.find(key);
  if (member == entry.end() || !member->is_string()) return std::nullopt;
  return QString::fromStdString(member->get<std::string>());
}

std::optional<std::int64_t> integerOf(const nlohmann::json& entry, const char* key) {
  const auto member = entry.find(key);
  if (member == entry.end()) return std::nullopt;
  if (member->is_number_integer()) return member->get<std::int64_t>();
  return std::nullopt;
}

bool isLowerHex(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace

std::optional<UpdateInfo> UpdateInfo::fromJson(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const std::optional<QString> version = textOf(entry, "version");
  const std::optional<std::int64_t> build = integerOf(entry, "build");
  const std::optional<QString> url = textOf(entry, "url");
  if (!version || version->isEmpty() || !build || !url || url->isEmpty()) return std::nullopt;
  UpdateInfo info{.version = *version, .build = *build, .url = *url};
  if (const std::optional<QString> sha256 = textOf(entry, "sha256")) info.sha256 = sha256->toLower();
  info.size = integerOf(entry, "size");
  info.notes = textOf(entry, "notes");
  const auto mandatory = entry.find("mandatory");
  info.mandatory = mandatory != entry.end() && mandatory->is_boolean() && mandatory->get<bool>();
  return info;
}

std::optional<UpdateInfo> UpdateInfo::fromSecureJson(const nlohmann::json& entry, const ServiceHosts& hosts) {
  std::optional<UpdateInfo> info = fromJson(entry);
  if (!info || info->build <= 0 || !security::UrlPolicy::update(info->url, hosts)) return std::nullopt;
  if (!info->sha256 || info->sha256->size() != kSha256HexLength || !isLowerHex(*info->sha256)) return std::nullopt;
  if (!info->size || *info->size <= 0) return std::nullopt;
  return info;
}

}  // namespace orvantis::updates
