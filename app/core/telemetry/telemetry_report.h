#pragma once
// The report a send delivers: the facts of this computer and network, and
// the measurements, each with an event id of its own so the service counts
// a report that is sent again only once. Nothing in it names the person, the
// account, a server's credentials or a link.

#include <QDateTime>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "app/core/probes/measurement.h"
#include "app/core/telemetry/telemetry_network.h"

namespace orvantis::telemetry {

struct ReportFacts {
  QString os;
  QString appVersion;
  QString networkType;
  QString ipv6;
  QDateTime at;
  std::optional<NetworkDescription> network;
};

// "Windows 10.0", "Linux 6.1": the system and its kernel's version.
QString systemName();

// 32 lower-case hexadecimal digits of 16 secure-random bytes.
QString newEventId();

nlohmann::ordered_json reportPayload(const ReportFacts& facts, const std::vector<probes::Measurement>& measurements);

// Every result keeps a well-formed event id and gets a fresh one otherwise;
// results that are not objects go. True when anything changed.
bool ensureEventIds(nlohmann::ordered_json& payload);

// A report sent from the queue says so, and how old it is (up to 30 days).
void markDeferred(nlohmann::ordered_json& payload, const QDateTime& now);

// One measurement of `payload` as the CDN's query.
QUrlQuery cdnQuery(const nlohmann::ordered_json& payload, const nlohmann::ordered_json& measurement);

}  // namespace orvantis::telemetry
