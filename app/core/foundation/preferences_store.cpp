/*
 * Keeps the settings as a JSON object in memory and mirrors it to one file. Getters read memory
 * alone and give none for a missing key or another type, while the setters share one path that
 * compares, updates memory, rewrites the whole file and then signals. A reload swaps in a fresh
 * object and signals the differences, so listeners handle it like ordinary changes.
 */
#include "app/core/foundation/preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <limits>
#include <utility>

namespace orvantis {

PreferencesStore::PreferencesStore(QString filePath, QObject* parent)
    : QObject(parent), filePath_(std::move(filePath)) {
  reload();
}

void PreferencesStore::reload() {
  const QJsonObject before = std::exchange(values_, QJsonObject());
  QFile file(filePath_);
  if (file.exists()) {
    QJsonParseError error{};
    QJsonDocument document;
    // When the open fails the document stays null, so it takes the same branch as broken JSON or a
    // root that is not an object.
    if (file.open(QIODevice::ReadOnly)) document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (document.isObject() && error.error == QJsonParseError::NoError) {
      values_ = document.object();
    } else {
      keptAside_ =
          filePath_ + ".unreadable-" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
      if (!QFile::rename(filePath_, keptAside_)) keptAside_ = filePath_;
    }
  }
  QStringList keys = before.keys() + values_.keys();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    // A key found on one side only compares with an undefined value, so additions and removals are
    // signalled too.
    if (before.value(key) != values_.value(key)) emit changed(key);
  }
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const QJsonValue value = values_.value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  // Qt keeps JSON integers as 64-bit values; a fraction is not an integer.
  const QJsonValue value = values_.value(key);
  if (!value.isDouble()) return std::nullopt;
  // A fraction such as 2.5 yields the default, the 64-bit minimum; 2.5 differs from that minimum
  // as a double, so the result is none. A stored minimum equals it and is returned as a number.
  const qint64 number = value.toInteger(std::numeric_limits<qint64>::min());
  if (number == std::numeric_limits<qint64>::min() && value.toDouble() != double(number)) {
    return std::nullopt;
  }
  return number;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const QJsonValue value = values_.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  const QJsonValue value = values_.value(key);
  if (!value.isArray()) return std::nullopt;
  QStringList list;
  for (const QJsonValue& item : value.toArray()) {
    // One item that is not text voids the whole list; an empty array still gives an empty list,
    // not none.
    if (!item.isString()) return std::nullopt;
    list.push_back(item.toString());
  }
  return list;
}

std::optional<QJsonValue> PreferencesStore::getValue(const QString& key) const {
  if (!values_.contains(key)) return std::nullopt;
  return values_.value(key);
}

bool PreferencesStore::setBool(const QString& key, bool value) { return store(key, value); }

bool PreferencesStore::setInt(const QString& key, qint64 value) {
  return store(key, QJsonValue(value));
}

bool PreferencesStore::setString(const QString& key, const QString& value) {
  return store(key, value);
}

bool PreferencesStore::setStringList(const QString& key, const QStringList& value) {
  return store(key, QJsonArray::fromStringList(value));
}

bool PreferencesStore::setValue(const QString& key, const QJsonValue& value) { return store(key, value); }

bool PreferencesStore::remove(const QString& key) {
  if (!values_.contains(key)) return true;
  values_.remove(key);
  const bool saved = save();
  emit changed(key);
  return saved;
}

bool PreferencesStore::store(const QString& key, const QJsonValue& value) {
  // An equal value causes no write and no signal, so a slot that stores the same value back does
  // not loop.
  if (values_.value(key) == value) return true;
  values_.insert(key, value);
  const bool saved = save();
  emit changed(key);
  return saved;
}

bool PreferencesStore::save() const {
  QDir().mkpath(QFileInfo(filePath_).absolutePath());
  QSaveFile file(filePath_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The person's choices are nobody else's business on a shared computer.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
  file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
  // Reports earlier write errors too, so the result of write needs no check. The early returns
  // above skip the commit, which leaves the old file as it was.
  return file.commit();
}

}  // namespace orvantis
