/*
 * Reads release files in two steps: distributionOf asks releaseFileValue for one key at a time,
 * and that takes the first matching line and has unquoted strip its value.
 */
#include "app/core/platform/os_release.h"

#include <QList>

namespace orvantis::platform {
namespace {

QString unquoted(const QByteArray& raw) {
  const QString text = QString::fromUtf8(raw).trimmed();
  // The size check keeps a lone quote from counting as both ends; unmatched quotes stay in the
  // text.
  if (text.size() < 2 || (text.front() != u'"' && text.front() != u'\'') || text.back() != text.front()) return text;
  const QString inner = text.mid(1, text.size() - 2);
  if (text.front() == u'\'') return inner;
  // Inside double quotes a backslash escapes the next character.
  QString value;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
    value.append(inner[i]);
  }
  return value;
}

}  // namespace

QString releaseFileValue(const QByteArray& contents, const char* key) {
  // With '=' in the prefix, asking for VERSION does not match a VERSION_ID= line.
  const QByteArray prefix = QByteArray(key) + '=';
  for (const QByteArray& line : contents.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(prefix)) return unquoted(trimmed.mid(prefix.size()));
  }
  return {};
}

DeviceInfo distributionOf(const QByteArray& osRelease) {
  const QString pretty = releaseFileValue(osRelease, "PRETTY_NAME");
  if (!pretty.isEmpty()) return {pretty, {}, {}, {}};
  return {releaseFileValue(osRelease, "NAME"), releaseFileValue(osRelease, "VERSION_ID"), {}, {}};
}

}  // namespace orvantis::platform
