#include "app/core/account/device_identity.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <array>

#include "app/core/foundation/preferences_store.h"

namespace orvantis::account {
namespace {

QString installationId(PreferencesStore& preferences) {
  const QString key = QString::fromLatin1(kHwidPreference);
  // An id of an older shape is still this device's: a new one would take
  // another of the plan's device slots.
  if (const auto kept = preferences.getString(key); kept && !kept->isEmpty()) return *kept;
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
  const QString made = QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  preferences.setString(key, made);
  return made;
}

// One line of UTF-8: a computer may be named in any script, and the service
// shows the name as given. Only control characters cannot go in a header.
QByteArray headerValue(const QString& text) {
  QString value;
  for (const QChar c : text.simplified()) {
    if (!c.isNonCharacter() && c.category() != QChar::Other_Control) value.append(c);
  }
  return value.trimmed().toUtf8();
}

}  // namespace

HeaderList deviceIdentityHeaders(PreferencesStore& preferences, const platform::DeviceInfo& device) {
  QString version = (device.productName + QLatin1Char(' ') + device.displayVersion).trimmed();
  if (device.productName.isEmpty() && device.displayVersion.isEmpty()) version = QSysInfo::productVersion();
  const QString model = device.computerName.isEmpty() ? QHostInfo::localHostName() : device.computerName;
  QByteArray versionValue = headerValue(version);
  if (versionValue.isEmpty()) versionValue = headerValue(QSysInfo::prettyProductName());
  QByteArray modelValue = headerValue(model);
  if (modelValue.isEmpty()) modelValue = QByteArrayLiteral("unknown");
  return {{"x-hwid", installationId(preferences).toUtf8()},
          {"x-device-os", device.platformName.toUtf8()},
          {"x-ver-os", versionValue},
          {"x-device-model", modelValue}};
}

}  // namespace orvantis::account
