/*
 * Merges the programs a source reports with the paths the person has stored into one catalogue
 * sorted by name. `loadCatalogue` awaits the rows and, when there is no answer, records a warning
 * and goes on with none, so the stored paths still appear. `catalogueFromRows` keys entries by
 * lower-case id, so spellings that differ only in case become one entry.
 */
#include "app/core/bypass/installed_programs.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include "app/core/diagnostics/diagnostics.h"

namespace orvantis::bypass {
namespace {

QString lastPart(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  // Without a separator `slash` is -1, and the whole text is returned.
  return path.mid(slash + 1);
}

QString keyOf(const QString& id, const QString& name) {
  // The prefix keeps a program known only by name from sharing a key with one whose id is that
  // same text.
  return id.isEmpty() ? QStringLiteral("unresolved:") + name.toLower() : id.toLower();
}

}  // namespace

QList<CatalogueEntry> catalogueFromRows(const QList<ProgramRow>& rows, const QStringList& storedPaths,
                                        const FileExists& exists) {
  QMap<QString, CatalogueEntry> byKey;
  for (const ProgramRow& row : rows) {
    QString name = row.name.trimmed();
    if (row.id.isEmpty() && name.isEmpty()) continue;
    if (name.isEmpty()) name = lastPart(row.id);
    // A later row replaces an earlier one with the same key. A row that does not say whether its
    // file exists counts as existing.
    byKey.insert(keyOf(row.id, name), CatalogueEntry{row.id, name, row.icon, row.exists.value_or(true), row.source});
  }
  for (const QString& path : storedPaths) {
    if (path.isEmpty() || byKey.contains(path.toLower())) continue;
    // The file check runs only for stored paths no row covers, and a path that fails it stays
    // listed, so the person can still find it.
    byKey.insert(path.toLower(), CatalogueEntry{path, lastPart(path), {}, exists(path), {}});
  }
  QList<CatalogueEntry> entries = byKey.values();
  // Ties in name keep their key order, so the list never reshuffles.
  std::stable_sort(entries.begin(), entries.end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
    return a.name.toLower() < b.name.toLower();
  });
  return entries;
}

QCoro::Task<QList<CatalogueEntry>> loadCatalogue(InstalledProgramsSource& source, QStringList storedPaths) {
  const std::optional<QList<ProgramRow>> rows = co_await source.list();
  // An empty list is a valid answer and records nothing.
  if (!rows) {
    Diagnostics::current().record(DiagnosticSource::native, DiagnosticCode::degraded,
                                  {.severity = DiagnosticSeverity::warning, .action = DiagnosticAction::appsCatalog});
  }
  co_return catalogueFromRows(rows.value_or(QList<ProgramRow>{}), storedPaths,
                              [](const QString& path) { return QFileInfo(path).isFile(); });
}

}  // namespace orvantis::bypass
