#pragma once
// The lower-case hexadecimal SHA-256 of a text's UTF-8 bytes: how a stored
// subscription is named when one part of the program approves it to another.

#include <QByteArray>
#include <QString>

namespace orvantis {

QString sha256Hex(const QByteArray& bytes);
inline QString textDigest(const QString& text) { return sha256Hex(text.toUtf8()); }

}  // namespace orvantis
