/*
 * Builds the set of blocked names from pinned hosts lists. Each list passes through a size, digest
 * and UTF-8 check before it is parsed, and its sorted names are merged into those gathered so far.
 * One bad list fails the whole read, so a partial set is never handed out. The bundled set is
 * built under a mutex on first use and shared for the life of the process.
 */
#include "app/core/adblock/adblock_filter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_hosts_source.h"
#include "app/core/adblock/bundled_lists.h"

namespace orvantis::adblock {
namespace {

QByteArray readPinned(const PinnedList& list) {
  QFile file(list.path);
  if (!file.open(QIODevice::ReadOnly)) throw AdBlockFormatError("AdBlock list cannot be read");
  // Asking for one byte past the limit tells a file of exactly 4194304 bytes, which passes, from a
  // longer one, without reading the rest of it.
  const QByteArray bytes = file.read(kAdBlockListByteLimit + 1);
  if (bytes.size() > kAdBlockListByteLimit) throw AdBlockFormatError("AdBlock list exceeds size limit");
  // The hash covers the raw bytes. toHex writes lower case, so a pin in upper case would never
  // match.
  const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  if (std::string_view(digest.constData(), static_cast<std::size_t>(digest.size())) != list.sha256) {
    throw AdBlockFormatError("AdBlock list does not match its digest");
  }
  // Stateless makes a sequence cut off at the end of the data count as an error instead of being
  // held for a next call. The decoded text itself is dropped.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  [[maybe_unused]] const QString decoded = utf8.decode(bytes);
  if (utf8.hasError()) throw AdBlockFormatError("AdBlock list is not UTF-8");
  return bytes;
}

}  // namespace

AdBlockFilter AdBlockFilter::read(std::span<const PinnedList> lists) {
  std::vector<std::string> names;
  try {
    for (const PinnedList& list : lists) {
      const QByteArray bytes = readPinned(list);
      std::vector<std::string> found = parseAdBlockHosts(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), kAdBlockListByteLimit);
      std::vector<std::string> merged;
      merged.reserve(names.size() + found.size());
      // set_union needs both inputs sorted and gives a sorted result, which the next round relies
      // on. {a.com, b.com} with {b.com, c.com} gives b.com once.
      std::set_union(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
                     std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()),
                     std::back_inserter(merged));
      names = std::move(merged);
    }
  } catch (const std::exception&) {
    std::throw_with_nested(AdBlockUnavailable());
  }
  // Reached with no names only when the span is empty, since a list without names already throws
  // in the parser.
  if (names.empty()) throw AdBlockUnavailable();
  return AdBlockFilter(std::move(names));
}

const AdBlockFilter& AdBlockFilter::load() {
  static std::mutex guard;
  static std::optional<AdBlockFilter> kept;
  const std::lock_guard lock(guard);
  if (!kept) kept = read(bundledAdBlockLists());
  // The reference stays good after the lock is released, because a filled value is not replaced or
  // reset.
  return *kept;
}

AdBlockFilter AdBlockFilter::ofNames(std::vector<std::string> names) {
  // unique drops only neighbouring duplicates, hence the sort first. Names are not normalised
  // here, so the caller must pass them in that form.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return AdBlockFilter(std::move(names));
}

}  // namespace orvantis::adblock
