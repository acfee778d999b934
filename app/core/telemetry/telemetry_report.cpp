/*
 * Builds the JSON report and prepares it for sending. reportPayload() makes the payload with a
 * fresh id per measurement; for a report taken from the queue, ensureEventIds() repairs the ids
 * and markDeferred() adds its age; cdnQuery() flattens one measurement and the shared facts into a
 * query. The payload's field names link these steps, so a renamed field must change in all of
 * them.
 */
#include "app/core/telemetry/telemetry_report.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

namespace orvantis::telemetry {
namespace {

using nlohmann::ordered_json;

constexpr qint64 kMaxAgeSeconds = 2'592'000;  // 30 days

std::string text(const QString& value) { return value.toStdString(); }

bool wellFormedEventId(const ordered_json& value) {
  // Upper-case digits fail, in keeping with the lower-case output of newEventId().
  static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
  return value.is_string() && shape.match(QString::fromStdString(value.get<std::string>())).hasMatch();
}

void addText(QUrlQuery& query, const char* key, const ordered_json& object, const char* field) {
  const auto found = object.find(field);
  // A missing or null field adds no query item; a number is written as its JSON text, so a
  // delay_ms of 120 becomes ms=120.
  if (found == object.end() || found->is_null()) return;
  const std::string value = found->is_string() ? found->get<std::string>() : found->dump();
  query.addQueryItem(QString::fromLatin1(key), QString::fromStdString(value));
}

}  // namespace

QString systemName() {
  const QStringList kernel = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  // Two parts are kept: 6.1.0-13 becomes 6.1. With fewer than two, the name goes out alone in
  // lower case.
  const QString version = kernel.size() >= 2 ? kernel[0] + QLatin1Char('.') + kernel[1] : QString();
  const bool windows = QSysInfo::kernelType() == QLatin1String("winnt");
  if (version.isEmpty()) return windows ? QStringLiteral("windows") : QStringLiteral("linux");
  return (windows ? QStringLiteral("Windows ") : QStringLiteral("Linux ")) + version;
}

QString newEventId() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString id;
  // Padding to eight digits keeps the length at 32: 0x1f becomes 0000001f, while a bare 1f would
  // make the id fail wellFormedEventId().
  for (const quint32 word : words) id += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
  return id;
}

ordered_json reportPayload(const ReportFacts& facts, const std::vector<probes::Measurement>& measurements) {
  ordered_json payload = {{"os", text(facts.os)},
                          {"app_version", text(facts.appVersion)},
                          {"network_type", text(facts.networkType)},
                          {"ipv6", text(facts.ipv6)},
                          {"at", text(facts.at.toUTC().toString(Qt::ISODateWithMs))}};
  // Without a description the three fields stay absent, and cdnQuery() then leaves out asn, org
  // and cc.
  if (facts.network) {
    payload["asn"] = text(facts.network->asn);
    payload["asn_org"] = text(facts.network->org);
    payload["country"] = text(facts.network->country);
  }
  ordered_json results = ordered_json::array();
  for (const probes::Measurement& measurement : measurements) {
    ordered_json result = probes::toJson(measurement);
    result["event_id"] = text(newEventId());
    results.push_back(std::move(result));
  }
  payload["results"] = std::move(results);
  return payload;
}

bool ensureEventIds(ordered_json& payload) {
  // operator[] adds a null entry when the key is absent, so a missing list takes the same path as
  // one of the wrong type.
  ordered_json& results = payload["results"];
  if (!results.is_array()) {
    results = ordered_json::array();
    return true;
  }
  bool changed = false;
  ordered_json kept = ordered_json::array();
  for (ordered_json& result : results) {
    if (!result.is_object()) {
      changed = true;
      continue;
    }
    // A missing id reads as null and counts as malformed. value() throws on anything but an
    // object, hence the check above.
    if (!wellFormedEventId(result.value("event_id", ordered_json()))) {
      result["event_id"] = text(newEventId());
      changed = true;
    }
    kept.push_back(std::move(result));
  }
  results = std::move(kept);
  return changed;
}

void markDeferred(ordered_json& payload, const QDateTime& now) {
  payload["deferred"] = true;
  // An age left from an earlier send must go first, because the returns below would otherwise keep
  // it.
  payload.erase("age");
  const auto at = payload.find("at");
  if (at == payload.end() || !at->is_string()) return;
  const QDateTime measured = QDateTime::fromString(QString::fromStdString(at->get<std::string>()), Qt::ISODateWithMs);
  if (!measured.isValid()) return;
  // A clock set back gives 0, not a negative age. Measured at 10:00:00 and sent at 10:05:00 gives
  // 300; past 30 days the field is left out, not capped.
  const qint64 age = std::max<qint64>(0, measured.secsTo(now));
  if (age <= kMaxAgeSeconds) payload["age"] = age;
}

QUrlQuery cdnQuery(const ordered_json& payload, const ordered_json& measurement) {
  QUrlQuery query;
  addText(query, "v", payload, "app_version");
  addText(query, "os", payload, "os");
  addText(query, "net", payload, "network_type");
  addText(query, "v6", payload, "ipv6");
  query.addQueryItem(QStringLiteral("ok"), measurement.value("ok", false) ? QStringLiteral("1") : QStringLiteral("0"));
  addText(query, "nd", measurement, "node");
  addText(query, "pr", measurement, "protocol");
  addText(query, "probe", measurement, "probe");
  addText(query, "eid", measurement, "event_id");
  addText(query, "ms", measurement, "delay_ms");
  addText(query, "err", measurement, "error");
  addText(query, "at", payload, "at");
  addText(query, "age", payload, "age");
  if (payload.value("deferred", false)) query.addQueryItem(QStringLiteral("d"), QStringLiteral("1"));
  addText(query, "asn", payload, "asn");
  addText(query, "org", payload, "asn_org");
  addText(query, "cc", payload, "country");
  return query;
}

}  // namespace orvantis::telemetry
