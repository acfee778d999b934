/*
 * Detects which kind of document a subscription text is, has the matching reader produce profiles,
 * and funnels them through one EntryList that checks, deduplicates and renders them. If the text
 * yields no entry as it stands, it is decoded from Base64 once and goes through the same detection
 * again. Bad items drop out silently; only an empty, oversized or wholly unusable text throws.
 */
#include "app/core/share_links/subscription_parser.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "app/core/base64/base64.h"
#include "app/core/share_links/canonical_link.h"
#include "app/core/share_links/core_config_builder.h"
#include "app/core/share_links/core_config_reader.h"
#include "app/core/share_links/limits.h"
#include "app/core/share_links/profile_rules.h"
#include "app/core/share_links/share_link_reader.h"
#include "app/core/share_links/text_rules.h"
#include "app/core/share_links/yaml_proxy_reader.h"

namespace orvantis::links {
namespace {

// Collects entries, each link once, up to kMaxEntries.
class EntryList {
 public:
  bool full() const { return entries_.size() >= kMaxEntries; }

  // `url` empty: the entry gets a link built from the profile.
  void Add(ServerProfile profile, std::string url) {
    // Normalizing must come first: CanonicalLink and BuildCoreConfig both require a normalized
    // profile, and the entry's fields are copied from the tidied values.
    if (full() || !NormalizeProfile(profile)) return;
    if (url.empty()) url = CanonicalLink(profile);
    // The set keeps its own copy of the link, so moving `url` afterwards is fine. Duplicates and
    // rejected profiles do not count towards kMaxEntries.
    if (!IsCleanText(url, kMaxLinkBytes) || !seen_.insert(url).second) return;
    ShareLinkEntry entry;
    entry.url = std::move(url);
    entry.remark = profile.remark;
    entry.address = profile.address;
    entry.port = profile.port;
    entry.config = BuildCoreConfig(profile).dump(2);
    entries_.push_back(std::move(entry));
  }

  // Empties the list into the result, so it is the last call on it.
  std::vector<ShareLinkEntry> Take() { return std::move(entries_); }

 private:
  std::vector<ShareLinkEntry> entries_;
  std::unordered_set<std::string> seen_;
};

void ReadLinkLines(std::string_view text, EntryList& entries) {
  while (!text.empty() && !entries.full()) {
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    if (line.size() <= kMaxLinkBytes) {
      if (auto profile = ReadShareLink(line)) entries.Add(std::move(*profile), std::string(line));
    }
    // Without this break the last line would never end: npos + 1 wraps to 0 and nothing would be
    // removed from `text`.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void AddProfiles(std::vector<ServerProfile> profiles, EntryList& entries) {
  for (ServerProfile& profile : profiles) entries.Add(std::move(profile), {});
}

std::vector<ShareLinkEntry> ReadDocument(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  text = Trim(text);
  EntryList entries;
  // The first character after the byte order mark and white space decides. A text starting with
  // '{' or '[' is tried only as JSON, never as YAML or links.
  if (text.starts_with('{') || text.starts_with('[')) {
    if (auto profiles = ReadCoreConfigs(text)) AddProfiles(std::move(*profiles), entries);
  } else if (LooksLikeProxyList(text)) {
    if (auto profiles = ReadProxyList(text)) AddProfiles(std::move(*profiles), entries);
  } else {
    ReadLinkLines(text, entries);
  }
  return entries.Take();
}

}  // namespace

std::vector<ShareLinkEntry> ParseSubscription(std::string_view text) {
  if (Trim(text).empty()) throw SubscriptionFormatError(SubscriptionFormatError::Reason::kEmpty);
  if (text.size() > kMaxSubscriptionBytes) {
    throw SubscriptionFormatError(SubscriptionFormatError::Reason::kUnsupported);
  }
  std::vector<ShareLinkEntry> entries = ReadDocument(text);
  // Not readable as it is: perhaps the whole text is Base64 of a document.
  if (entries.empty()) {
    // One usable entry is enough to skip this step. The decoded text may itself be JSON, YAML or a
    // list of links, but it is not decoded a second time.
    if (const auto decoded = base64::decodeLenient(text)) entries = ReadDocument(*decoded);
  }
  if (entries.empty()) throw SubscriptionFormatError(SubscriptionFormatError::Reason::kUnsupported);
  return entries;
}

}  // namespace orvantis::links
