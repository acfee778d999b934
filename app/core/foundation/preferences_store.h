#pragma once
// The application's settings: one JSON file of typed values (bool, integer,
// text, list of text) under string keys. Every change is written at once and
// atomically (temporary file, flush, rename), so the file is always either
// the old or the new version. A file that cannot be read is never
// overwritten: it is moved aside and the store starts empty, reporting it.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvantis {

class PreferencesStore : public QObject {
  Q_OBJECT

 public:
  explicit PreferencesStore(QString filePath, QObject* parent = nullptr);

  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<QString> getString(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;
  // Any JSON value; none when the key is absent.
  std::optional<QJsonValue> getValue(const QString& key) const;

  // False when the file could not be written; the value is kept in memory.
  bool setBool(const QString& key, bool value);
  bool setInt(const QString& key, qint64 value);
  bool setString(const QString& key, const QString& value);
  bool setStringList(const QString& key, const QStringList& value);
  bool setValue(const QString& key, const QJsonValue& value);
  bool remove(const QString& key);

  // Reads the file again, so what only memory held (a refused write) is
  // gone; `changed` follows for every key whose value differs.
  void reload();

  // Where an unreadable file was moved at load; empty when the load was clean.
  QString keptAsidePath() const { return keptAside_; }

 signals:
  void changed(const QString& key);

 private:
  bool store(const QString& key, const QJsonValue& value);
  bool save() const;

  QString filePath_;
  QString keptAside_;
  QJsonObject values_;
};

}  // namespace orvantis
