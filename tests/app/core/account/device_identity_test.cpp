// The device headers of subscription downloads: the kept installation id and
// the names as the system gives them.

#include "app/core/account/device_identity.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"

namespace orvantis::account {
namespace {

// Matches the name exactly, including case, and returns the first hit. An absent header gives an
// empty array, which fails both the comparison with a kept id and the 22-character pattern.
QByteArray headerOf(const HeaderList& headers, const QByteArray& name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

// An id already in the preferences is sent unchanged, even one as short as "abc", so an
// installation does not turn into a new device. Only an empty or absent value leads to a generated
// id.
TEST(DeviceIdentity, AKeptInstallationIdIsSentWhateverItsShape) {
  const struct {
    const char* name;
    std::optional<QString> kept;
    bool keptAsIs;
  } cases[] = {
      {"this version's shape", QStringLiteral("c3VpdGUtZGV2aWNlLWlkMA"), true},
      {"an older version's uuid", QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"), true},
      {"a short one", QStringLiteral("abc"), true},
      {"empty", QString(), false},
      {"none yet", std::nullopt, false},
  };
  for (const auto& testCase : cases) {
    // A folder for each case keeps an id generated in one from being found as the kept id of the
    // next.
    QTemporaryDir folder;
    PreferencesStore preferences(folder.filePath(QStringLiteral("preferences.json")));
    const QString key = QString::fromLatin1(kHwidPreference);
    // The "empty" case stores an empty string, while "none yet" leaves the key out, so the two
    // reach the function by different ways.
    if (testCase.kept) preferences.setString(key, *testCase.kept);
    const QByteArray sent = headerOf(deviceIdentityHeaders(preferences, {}), "x-hwid");
    if (testCase.keptAsIs) {
      EXPECT_EQ(sent, testCase.kept->toUtf8()) << testCase.name;
    } else {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{22}$")).match(QString::fromUtf8(sent)).hasMatch())
          << testCase.name << ": " << sent.toStdString();
      // The sent id must equal the stored one. If it were generated but not stored, the next run
      // would send a different id.
      EXPECT_EQ(preferences.getString(key), QString::fromUtf8(sent)) << testCase.name << ": kept for the next run";
    }
  }
}

// The version header is the system's name and version joined by a space, as in "Fedora Linux 40".
// With no version the name stands alone, without a trailing space. In the last row the line break
// inside the computer's name becomes one space and the final tab is dropped, since a raw line
// break would end the header early.
TEST(DeviceIdentity, NamesTheSystemAndTheComputerAsGiven) {
  const struct {
    platform::DeviceInfo device;
    const char* version;
    const char* model;
  } cases[] = {
      {{QStringLiteral("Windows 11 Pro"), QStringLiteral("23H2"), QStringLiteral("DESKTOP-7Q2"),
        QStringLiteral("Windows")},
       "Windows 11 Pro 23H2", "DESKTOP-7Q2"},
      {{QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QString(), QStringLiteral("Kühlschrank-PC"),
        QStringLiteral("Linux")},
       "Debian GNU/Linux 12 (bookworm)", "Kühlschrank-PC"},
      {{QStringLiteral("Fedora Linux"), QStringLiteral("40"), QStringLiteral("Рабочий ноутбук"), QStringLiteral("Linux")},
       "Fedora Linux 40", "Рабочий ноутбук"},
      {{QStringLiteral("Windows 10 Home"), QStringLiteral("22H2"), QStringLiteral("Anna's\r\nPC\t"),
        QStringLiteral("Windows")},
       "Windows 10 Home 22H2", "Anna's PC"},
  };
  QTemporaryDir folder;
  PreferencesStore preferences(folder.filePath(QStringLiteral("preferences.json")));
  for (const auto& testCase : cases) {
    const HeaderList headers = deviceIdentityHeaders(preferences, testCase.device);
    // Decoding the header as UTF-8 shows that the Cyrillic and umlaut names travel as UTF-8 bytes
    // and are neither replaced nor escaped.
    EXPECT_EQ(QString::fromUtf8(headerOf(headers, "x-ver-os")), QString::fromUtf8(testCase.version));
    EXPECT_EQ(QString::fromUtf8(headerOf(headers, "x-device-model")), QString::fromUtf8(testCase.model));
    EXPECT_EQ(headerOf(headers, "x-device-os"), testCase.device.platformName.toUtf8());
  }
}

}  // namespace
}  // namespace orvantis::account
