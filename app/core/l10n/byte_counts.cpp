#include "app/core/l10n/byte_counts.h"

#include "app/core/l10n/words.h"

namespace orvantis::l10n {

QString byteCount(std::int64_t bytes, bool russian) {
  if (bytes < kKibibyte) return QString::number(bytes) + words(russian, " B", " Б");
  if (bytes < kMebibyte) return QString::number(double(bytes) / kKibibyte, 'f', 1) + words(russian, " KB", " КБ");
  if (bytes < kGibibyte) return QString::number(double(bytes) / kMebibyte, 'f', 1) + words(russian, " MB", " МБ");
  return QString::number(double(bytes) / kGibibyte, 'f', 2) + words(russian, " GB", " ГБ");
}

QString gigabytes(std::int64_t bytes) {
  return QString::number(double(bytes) / kGibibyte, 'f', bytes >= kGibibyte ? 1 : 2);
}

}  // namespace orvantis::l10n
