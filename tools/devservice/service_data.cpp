/*
 * Builds the service's in-memory data from a JSON document and answers lookups on it. Loading
 * reads the file, parses each section through small typed readers that fill in defaults, and
 * finally checks that the names, codes and ids linking the entries resolve, which needs all lists
 * to be complete. Problems found on the way are thrown as std::runtime_error with the place in the
 * message. The lookups scan the vectors in order, return the first match or null, and hand out
 * pointers into those vectors, so adding or removing entries can invalidate a pointer held from
 * before.
 */
#include "tools/devservice/service_data.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tools/devservice/private_file.h"

namespace orvantis::devservice {
namespace {

using Json = nlohmann::ordered_json;
// Seconds in a day, 86400, matching the unit of `now`.
constexpr std::int64_t kDay = 24 * 3600;

std::string lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A null value counts as a wrong type here, not as missing. Numbers convert among themselves, so
// 2.9 read as an int gives 2. If `object` is not a JSON object, find() returns end() and the key
// is reported missing.
template <typename T>
T required(const Json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) throw std::runtime_error(where + ": missing " + key);
  try {
    return found->get<T>();
  } catch (const Json::exception&) {
    throw std::runtime_error(where + ": wrong type of " + key);
  }
}

// The fallback covers an absent key and an explicit null; a present value of the wrong type still
// throws through required().
template <typename T>
T optional(const Json& object, const char* key, T fallback, const std::string& where) {
  return object.contains(key) && !object.at(key).is_null() ? required<T>(object, key, where) : fallback;
}

// Keeps "not given" apart from a zero or an empty string, where optional() would merge them into
// its fallback.
template <typename T>
std::optional<T> maybe(const Json& object, const char* key, const std::string& where) {
  if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
  return required<T>(object, key, where);
}

// Returns a reference, so the empty list is static and outlives the call. Unlike optional(), a
// null here is an error, because null is not an array.
const Json& list(const Json& document, const char* key) {
  static const Json empty = Json::array();
  const auto found = document.find(key);
  if (found == document.end()) return empty;
  if (!found->is_array()) throw std::runtime_error(std::string(key) + " must be a list");
  return *found;
}

ServerEntry parseServer(const Json& item) {
  const std::string where = "server";
  // The values fill ServerEntry by position, so their order must follow the struct's fields; the
  // JSON "id" lands in userId.
  return {required<std::string>(item, "name", where), optional<std::string>(item, "remark", "", where),
          optional<std::string>(item, "address", "127.0.0.1", where), required<int>(item, "port", where),
          required<std::string>(item, "id", where)};
}

SubscriptionEntry parseSubscription(const Json& item, std::int64_t now) {
  const std::string where = "subscription";
  SubscriptionEntry entry;
  entry.code = required<std::string>(item, "code", where);
  entry.status = optional<std::string>(item, "status", "ACTIVE", where);
  entry.planName = optional<std::string>(item, "plan_name", "", where);
  // With now = 1000000 and 2 days this gives 1172800. A negative number of days yields a
  // subscription that has already expired.
  entry.expiresAt = now + optional<std::int64_t>(item, "expires_in_days", 30, where) * kDay;
  entry.trafficLimit = optional<std::int64_t>(item, "traffic_limit", 0, where);
  entry.usedTrafficBytes = maybe<std::int64_t>(item, "used_traffic_bytes", where);
  entry.deviceLimit = optional<int>(item, "device_limit", 0, where);
  entry.trial = optional<bool>(item, "is_trial", false, where);
  entry.servers = optional<std::vector<std::string>>(item, "servers", {}, where);
  return entry;
}

AccountEntry parseAccount(const Json& item) {
  const std::string where = "account";
  AccountEntry account;
  account.id = required<std::int64_t>(item, "id", where);
  account.email = required<std::string>(item, "email", where);
  account.password = required<std::string>(item, "password", where);
  account.name = optional<std::string>(item, "name", "", where);
  account.emailVerified = optional<bool>(item, "email_verified", false, where);
  account.pendingEmail = maybe<std::string>(item, "pending_email", where);
  account.subscription = maybe<std::string>(item, "subscription", where);
  account.telegramId = maybe<std::int64_t>(item, "telegram_id", where);
  account.username = maybe<std::string>(item, "username", where);
  // Without a "tester" object both flags keep the struct's default of false.
  if (item.contains("tester")) {
    account.testerEligible = optional<bool>(item.at("tester"), "eligible", false, where);
    account.testerMember = optional<bool>(item.at("tester"), "member", false, where);
  }
  return account;
}

GroupEntry parseGroup(const Json& item, std::int64_t now) {
  const std::string where = "group";
  GroupEntry group;
  group.id = required<std::int64_t>(item, "id", where);
  group.status = required<std::string>(item, "status", where);
  group.owner = required<std::int64_t>(item, "owner", where);
  group.member = maybe<std::int64_t>(item, "member", where);
  group.subscriptionId = maybe<std::int64_t>(item, "subscription_id", where);
  group.profile = maybe<std::string>(item, "profile", where);
  group.trafficUsed = optional<std::int64_t>(item, "traffic_used", 0, where);
  group.trafficLimit = optional<std::int64_t>(item, "traffic_limit", 0, where);
  group.deviceLimit = optional<int>(item, "device_limit", 0, where);
  // A group without "devices" iterates over the empty list and ends up with none.
  for (const Json& device : list(item, "devices")) {
    group.devices.push_back({required<std::string>(device, "device_id", where),
                             required<std::int64_t>(device, "owner", where),
                             optional<std::string>(device, "name", "", where),
                             optional<std::string>(device, "platform", "", where)});
  }
  // An invitation that is present must carry an id and an email. Its expiry defaults to 7 days,
  // 604800 seconds after `now`.
  if (item.contains("invitation")) {
    const Json& invitation = item.at("invitation");
    group.invitation = GroupInvitationEntry{
        required<std::int64_t>(invitation, "id", where), required<std::string>(invitation, "email", where),
        now + optional<std::int64_t>(invitation, "expires_in_days", 7, where) * kDay};
  }
  return group;
}

// Changes nothing; the reference is non-const only because the lookup methods are. It stops at the
// first link that does not resolve, so one run reports one problem.
void checkReferences(ServiceData& data) {
  for (const AccountEntry& account : data.accounts) {
    if (account.subscription && data.subscription(*account.subscription) == nullptr) {
      throw std::runtime_error("account " + account.email + ": unknown subscription");
    }
  }
  for (const SubscriptionEntry& subscription : data.subscriptions) {
    for (const std::string& server : subscription.servers) {
      // Subscriptions name their servers by ServerEntry::name, compared exactly, including case.
      const bool known = std::any_of(data.servers.begin(), data.servers.end(),
                                     [&](const ServerEntry& entry) { return entry.name == server; });
      if (!known) throw std::runtime_error("subscription " + subscription.code + ": unknown server " + server);
    }
  }
  for (const GroupEntry& group : data.groups) {
    // The owner must exist in every group, while the member is looked up only when one is set.
    if (data.account(group.owner) == nullptr || (group.member && data.account(*group.member) == nullptr)) {
      throw std::runtime_error("group " + std::to_string(group.id) + ": unknown member");
    }
    if (group.profile && data.subscription(*group.profile) == nullptr) {
      throw std::runtime_error("group " + std::to_string(group.id) + ": unknown profile");
    }
  }
}

}  // namespace

AccountEntry* ServiceData::accountByEmail(const std::string& email) {
  const std::string wanted = lower(email);
  for (AccountEntry& account : accounts) {
    if (lower(account.email) == wanted) return &account;
  }
  return nullptr;
}

AccountEntry* ServiceData::account(std::int64_t id) {
  for (AccountEntry& account : accounts) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

SubscriptionEntry* ServiceData::subscription(const std::string& code) {
  for (SubscriptionEntry& entry : subscriptions) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

GroupEntry* ServiceData::groupOf(std::int64_t accountId) {
  for (GroupEntry& group : groups) {
    // Comparing an empty optional with an id is false, so a group without a member matches through
    // its owner alone.
    if (group.owner == accountId || group.member == accountId) return &group;
  }
  return nullptr;
}

// An invitationId of 0 accepts an invitation with any id for that email; another value must match
// as well. The expiry is not looked at, so a group with an expired invitation is returned too.
GroupEntry* ServiceData::groupInvitingEmail(const std::string& email, std::int64_t invitationId) {
  for (GroupEntry& group : groups) {
    if (group.invitation && lower(group.invitation->email) == lower(email) &&
        (invitationId == 0 || group.invitation->id == invitationId)) {
      return &group;
    }
  }
  return nullptr;
}

ServiceData parseServiceData(const Json& document, std::int64_t now) {
  if (!document.is_object()) throw std::runtime_error("the data file must hold an object");
  const std::string where = "data";
  ServiceData data;
  data.certificateNames = optional<std::vector<std::string>>(document, "certificate_names", {}, where);
  if (document.contains("session")) {
    const Json& session = document.at("session");
    // The current member value is the fallback, so the defaults live only in ServiceData: 900
    // seconds for access and 30 days for refresh.
    data.accessLifetime = optional<std::int64_t>(session, "access_lifetime_s", data.accessLifetime, where);
    data.refreshLifetime = optional<std::int64_t>(session, "refresh_lifetime_s", data.refreshLifetime, where);
  }
  if (document.contains("codes")) {
    data.verificationCode = optional<std::string>(document.at("codes"), "email_verification", "", where);
    data.recoveryCode = optional<std::string>(document.at("codes"), "password_recovery", "", where);
  }
  data.referralCodes = optional<std::vector<std::string>>(document, "referral_codes", {}, where);
  if (document.contains("capabilities")) {
    const Json& capabilities = document.at("capabilities");
    data.groupsEnabled = optional<bool>(capabilities, "group_subscriptions_enabled", false, where);
    data.groupsReadEnabled = optional<bool>(capabilities, "group_subscriptions_read_enabled", false, where);
  }
  for (const Json& item : list(document, "servers")) data.servers.push_back(parseServer(item));
  for (const Json& item : list(document, "subscriptions")) data.subscriptions.push_back(parseSubscription(item, now));
  for (const Json& item : list(document, "accounts")) data.accounts.push_back(parseAccount(item));
  for (const Json& item : list(document, "groups")) data.groups.push_back(parseGroup(item, now));
  // These four documents are kept as they come, without a type check; the empty array or object
  // stands in only when the key is absent.
  data.notifications = document.value("notifications", Json::array());
  data.status = document.value("status", Json::object());
  data.netInfo = document.value("net_info", Json::object());
  data.stability = document.value("stability", Json::object());
  // A missing "update" is passed on as JSON null. The parser's invalid_argument is turned into
  // runtime_error, so callers need to handle just the type the header promises.
  try {
    data.update = parseUpdateRelease(document.value("update", Json()));
  } catch (const std::invalid_argument& problem) {
    throw std::runtime_error(problem.what());
  }
  checkReferences(data);
  return data;
}

ServiceData loadServiceData(const std::filesystem::path& file, std::int64_t now) {
  const auto text = readWholeFile(file);
  if (!text) throw std::runtime_error("cannot read " + file.string());
  // The last argument turns parse exceptions off; bad input, an empty file included, comes back as
  // a discarded value instead.
  const Json document = Json::parse(*text, nullptr, false);
  if (document.is_discarded()) throw std::runtime_error(file.string() + " is not JSON");
  return parseServiceData(document, now);
}

// Names are handled in the map's sorted order, and an unknown one throws after earlier servers
// have already been moved. Subscriptions refer to servers by name, so a new port breaks no link.
void overrideServerPorts(ServiceData& data, const std::map<std::string, int>& ports) {
  for (const auto& [name, port] : ports) {
    auto server = std::find_if(data.servers.begin(), data.servers.end(),
                               [&](const ServerEntry& entry) { return entry.name == name; });
    if (server == data.servers.end()) throw std::runtime_error("no server named " + name);
    server->port = port;
  }
}

}  // namespace orvantis::devservice
