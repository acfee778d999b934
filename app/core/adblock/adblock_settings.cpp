/*
 * Moves the ad blocking settings between their struct and one JSON value in the preferences store.
 * Reading checks the shape strictly and normalises each exception again, so an edited file cannot
 * bring in names of another form. Failures to read or write are recorded in diagnostics before the
 * caller gets AdBlockUnavailable.
 */
#include "app/core/adblock/adblock_settings.h"

#include <QJsonArray>
#include <QJsonObject>

#include <exception>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_host.h"
#include "app/core/diagnostics/diagnostics.h"
#include "app/core/foundation/preferences_store.h"

namespace orvantis::adblock {
namespace {

const QString kKey = QString::fromLatin1(kAdBlockPreferenceKey);

AdBlockSettings fromJson(const QJsonValue& value) {
  const auto wrong = [] { return AdBlockFormatError("Invalid stored AdBlock settings"); };
  if (!value.isObject()) throw wrong();
  const QJsonObject object = value.toObject();
  const QJsonValue enabled = object.value(QStringLiteral("enabled"));
  const QJsonValue exceptions = object.value(QStringLiteral("exceptions"));
  // A missing key yields an undefined value, which fails these type tests just as a wrong type
  // does.
  if (!enabled.isBool() || !exceptions.isArray()) throw wrong();
  AdBlockSettings settings{.enabled = enabled.toBool()};
  for (const QJsonValue& item : exceptions.toArray()) {
    if (!item.isString()) throw wrong();
    // An invalid name throws AdBlockFormatError, the type load() catches for a wrong shape as
    // well. Names that normalise alike, such as "A.com" and "a.com.", become one entry.
    settings.exceptions.insert(normalizeAdBlockHost(item.toString().toStdString()));
  }
  // Checked after duplicates have folded, so 201 stored items with one repeat are accepted.
  if (settings.exceptions.size() > AdBlockSettings::kExceptionLimit) throw wrong();
  return settings;
}

void recordFailure(DiagnosticStage stage, std::exception_ptr error = nullptr) {
  Diagnostics::current().record(DiagnosticSource::storage, DiagnosticCode::failed, {.stage = stage, .error = error});
}

}  // namespace

AdBlockSettings AdBlockSettings::load(PreferencesStore& store) {
  store.reload();
  const std::optional<QJsonValue> stored = store.getValue(kKey);
  if (!stored) return {};
  try {
    return fromJson(*stored);
  } catch (const AdBlockFormatError&) {
    // Recorded while the handler is active, since current_exception has a value only there.
    recordFailure(DiagnosticStage::read, std::current_exception());
    std::throw_with_nested(AdBlockUnavailable());
  }
}

bool AdBlockSettings::storedAsOff(const PreferencesStore& store) {
  const std::optional<QJsonValue> stored = store.getValue(kKey);
  // Comparing with QJsonValue(false) is strict: a missing "enabled" or the string "false" does not
  // count as off. The store is not reloaded, so the answer reflects what it holds now.
  return !stored || (stored->isObject() && stored->toObject().value(QStringLiteral("enabled")) == QJsonValue(false));
}

void AdBlockSettings::save(PreferencesStore& store) const {
  // Tested before the store is touched, so too many exceptions leave the stored value as it was.
  if (exceptions.size() > kExceptionLimit) throw AdBlockFormatError("Too many AdBlock exceptions");
  QJsonArray names;
  for (const std::string& name : exceptions) names.push_back(QString::fromStdString(name));
  const QJsonObject value{{QStringLiteral("enabled"), enabled}, {QStringLiteral("exceptions"), names}};
  if (store.setValue(kKey, value)) return;
  // Memory holds the value the file refused; the file is what counts.
  store.reload();
  recordFailure(DiagnosticStage::write);
  throw AdBlockUnavailable();
}

}  // namespace orvantis::adblock
