/*
 * Hashes the bytes in one call and returns 64 hexadecimal digits.
 */
#include "app/core/foundation/text_digest.h"

#include <QCryptographicHash>

namespace orvantis {

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

}  // namespace orvantis
