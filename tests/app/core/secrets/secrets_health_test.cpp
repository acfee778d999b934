// The degraded flag follows the set of failing keys, and every change is a
// private diagnostic record.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/secrets/state_error.h"
#include "app/core/secrets/storage_health.h"

namespace orvantis::secrets {
namespace {

// The records made since `revision`, oldest first.
std::vector<QJsonObject> RecordsSince(qint64 revision) {
  const std::vector<std::string> ring = Diagnostics::current().events();
  const auto count = static_cast<std::size_t>(Diagnostics::current().revision() - revision);
  std::vector<QJsonObject> records;
  for (std::size_t i = ring.size() - count; i < ring.size(); ++i) {
    records.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(ring[i])).object());
  }
  return records;
}

QString Field(const QJsonObject& record, const char* name) {
  return record.value(QLatin1String(name)).toString();
}

TEST(StorageHealthTest, DegradedWhileAnyKeyFails) {
  StorageHealth health;
  QSignalSpy changes(&health, &StorageHealth::degradedChanged);
  const qint64 start = Diagnostics::current().revision();

  health.failure(QStringLiteral("a"), DiagnosticStage::write);
  try {
    throw StateError("secure_read_failed");
  } catch (...) {
    health.failure(QStringLiteral("b"), DiagnosticStage::read, std::current_exception());
  }
  EXPECT_TRUE(health.degraded());
  health.recovered(QStringLiteral("never failed"));
  health.recovered(QStringLiteral("a"));
  EXPECT_TRUE(health.degraded());
  EXPECT_EQ(health.failingKeys(), QSet<QString>{QStringLiteral("b")});
  health.recovered(QStringLiteral("b"));
  EXPECT_FALSE(health.degraded());

  ASSERT_EQ(changes.size(), 2);
  EXPECT_TRUE(changes[0][0].toBool());
  EXPECT_FALSE(changes[1][0].toBool());

  // Two failures and the first recovery; a second identical recovery record
  // within the recorder's window collapses into the first.
  const std::vector<QJsonObject> records = RecordsSince(start);
  ASSERT_EQ(records.size(), 3u);
  const struct {
    const char* code;
    const char* stage;
    const char* severity;
    const char* error;
  } expected[] = {
      {"degraded", "write", "warning", "none"},
      {"degraded", "read", "warning", "state"},
      {"recovered", "operation", "info", "none"},
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Field(records[i], "source"), QStringLiteral("storage"));
    EXPECT_EQ(Field(records[i], "code"), QLatin1String(expected[i].code));
    EXPECT_EQ(Field(records[i], "stage"), QLatin1String(expected[i].stage));
    EXPECT_EQ(Field(records[i], "severity"), QLatin1String(expected[i].severity));
    EXPECT_EQ(Field(records[i], "error"), QLatin1String(expected[i].error));
  }
}

TEST(StorageHealthTest, TheProcessHasOneInstance) {
  EXPECT_EQ(&storageHealth(), &storageHealth());
}

}  // namespace
}  // namespace orvantis::secrets
