#pragma once
// What the service knows: accounts, subscriptions, the servers their share
// links point at, groups and the published documents. Loaded from a data file
// and changed by the requests the service answers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/devservice/update_release.h"

namespace orvantis::devservice {

struct ServerEntry {
  std::string name;
  std::string remark;
  std::string address;
  int port = 0;
  std::string userId;
};

struct RegisteredDevice {
  std::string hwid;
  std::string platform;
  std::string model;
  std::string osVersion;
};

struct SubscriptionEntry {
  std::string code;
  std::string status;
  std::string planName;
  std::int64_t expiresAt = 0;
  std::int64_t trafficLimit = 0;
  std::optional<std::int64_t> usedTrafficBytes;
  int deviceLimit = 0;
  bool trial = false;
  std::vector<std::string> servers;
  std::vector<RegisteredDevice> devices;
};

struct AccountEntry {
  std::int64_t id = 0;
  std::string email;
  std::string password;
  std::string name;
  bool emailVerified = false;
  std::optional<std::string> pendingEmail;
  std::optional<std::string> subscription;  // a subscription code
  std::optional<std::int64_t> telegramId;
  std::optional<std::string> username;
  bool testerEligible = false;
  bool testerMember = false;
};

struct GroupDeviceEntry {
  std::string deviceId;
  std::int64_t owner = 0;
  std::string name;
  std::string platform;
};

struct GroupInvitationEntry {
  std::int64_t id = 0;
  std::string email;
  std::int64_t expiresAt = 0;
};

struct GroupEntry {
  std::int64_t id = 0;
  std::string status;  // pending_provisioning, active, suspended, reconcile_required
  std::int64_t owner = 0;
  std::optional<std::int64_t> member;
  std::optional<std::int64_t> subscriptionId;
  std::optional<std::string> profile;  // subscription code of the shared profile
  std::int64_t trafficUsed = 0;
  std::int64_t trafficLimit = 0;
  int deviceLimit = 0;
  std::vector<GroupDeviceEntry> devices;
  std::optional<GroupInvitationEntry> invitation;
};

struct ServiceData {
  std::vector<std::string> certificateNames;
  std::int64_t accessLifetime = 900;
  std::int64_t refreshLifetime = 30 * 24 * 3600;
  std::string verificationCode;
  std::string recoveryCode;
  std::vector<std::string> referralCodes;
  bool groupsEnabled = false;
  bool groupsReadEnabled = false;
  std::vector<ServerEntry> servers;
  std::vector<SubscriptionEntry> subscriptions;
  std::vector<AccountEntry> accounts;
  std::vector<GroupEntry> groups;
  nlohmann::ordered_json notifications = nlohmann::ordered_json::array();
  nlohmann::ordered_json status = nlohmann::ordered_json::object();
  nlohmann::ordered_json netInfo = nlohmann::ordered_json::object();
  nlohmann::ordered_json stability = nlohmann::ordered_json::object();
  std::optional<UpdateRelease> update;  // none when no manifest is published
  std::int64_t nextId = 1000;           // new accounts, groups and invitations

  AccountEntry* accountByEmail(const std::string& email);
  AccountEntry* account(std::int64_t id);
  SubscriptionEntry* subscription(const std::string& code);
  GroupEntry* groupOf(std::int64_t accountId);
  GroupEntry* groupInvitingEmail(const std::string& email, std::int64_t invitationId);
};

// Throws std::runtime_error naming what is wrong. Times in the file are
// relative ("expires_in_days") and anchored at `now`.
ServiceData parseServiceData(const nlohmann::ordered_json& document, std::int64_t now);
ServiceData loadServiceData(const std::filesystem::path& file, std::int64_t now);

// Moves servers to other ports ("name" -> port), for local VLESS servers
// started on free ports.
void overrideServerPorts(ServiceData& data, const std::map<std::string, int>& ports);

}  // namespace orvantis::devservice
