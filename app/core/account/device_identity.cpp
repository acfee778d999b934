#include "app/core/account/device_identity.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <array>

#include "app/core/foundation/preferences_store.h"

namespace orvantis::account {
namespace {

QString installationId(PreferencesStore& preferences) {
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
  const QString key = QString::fromLatin1(kHwidPreference);
  if (const auto kept = preferences.getString(key); kept && shape.match(*kept).hasMatch()) return *kept;
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
  const QString made = QString::fromLatin1(
      bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  preferences.setString(key, made);
  return made;
}

QByteArray operatingSystemName() {
#ifdef Q_OS_WIN
  return QByteArrayLiteral("Windows");
#else
  // The service knows the platform by this name; outside Windows say which one.
  const QByteArray kernel = QSysInfo::kernelType().toUtf8();
  return kernel.left(1).toUpper() + kernel.mid(1);
#endif
}

// Header values are single-line Latin-1 text in practice; anything else is
// dropped rather than sent half-encoded.
QByteArray headerValue(const QString& text) {
  QByteArray value;
  for (const QChar c : text.simplified()) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) value.append(char(c.unicode()));
  }
  return value.trimmed();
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
  return {{"x-hwid", installationId(preferences).toLatin1()},
          {"x-device-os", operatingSystemName()},
          {"x-ver-os", versionValue},
          {"x-device-model", modelValue}};
}

}  // namespace orvantis::account
