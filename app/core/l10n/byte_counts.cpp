/*
 * Compares the count with rising limits, then divides as double to keep the fraction: 1536 bytes
 * give "1.5" plus the kilobyte text.
 */
#include "app/core/l10n/byte_counts.h"

namespace orvantis::l10n {

QString byteCount(std::int64_t bytes, const L& l) {
  if (bytes < kKibibyte) return QString::number(bytes) + l.text(Text::bytesUnit);
  if (bytes < kMebibyte) return QString::number(double(bytes) / kKibibyte, 'f', 1) + l.text(Text::kilobytesUnit);
  if (bytes < kGibibyte) return QString::number(double(bytes) / kMebibyte, 'f', 1) + l.text(Text::megabytesUnit);
  return QString::number(double(bytes) / kGibibyte, 'f', 2) + l.text(Text::gigabytesUnit);
}

QString gigabytes(std::int64_t bytes) {
  // Half a gibibyte gives "0.50", one and a half gives "1.5".
  return QString::number(double(bytes) / kGibibyte, 'f', bytes >= kGibibyte ? 1 : 2);
}

}  // namespace orvantis::l10n
