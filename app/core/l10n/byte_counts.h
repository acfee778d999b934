#pragma once
// Amounts of data as the screens show them, in binary units (1 KB = 1024 B).

#include <QString>

#include <cstdint>

#include "app/core/l10n/texts.h"

namespace orvantis::l10n {

inline constexpr std::int64_t kKibibyte = 1 << 10;
inline constexpr std::int64_t kMebibyte = 1 << 20;
inline constexpr std::int64_t kGibibyte = 1 << 30;

// With the largest unit that keeps the number at 1 or more: "512 B",
// "1.5 KB", "3.2 MB", "1.25 GB" ("Б", "КБ", "МБ", "ГБ" in Russian).
QString byteCount(std::int64_t bytes, const L& l);

// The number of gigabytes alone, for "used / limit GB": one decimal from
// 1 GB on, two below.
QString gigabytes(std::int64_t bytes);

}  // namespace orvantis::l10n
