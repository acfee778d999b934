#pragma once
// The catalogue the person picks programs to keep outside the tunnel from:
// the programs the system reports, merged with the paths already stored, so
// a stored program still shows when the system list lacks it.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvantis::bypass {

// One program as the system reports it.
struct ProgramRow {
  QString id;  // the executable's full path; empty when none is known
  QString name;
  QByteArray icon;  // PNG; empty when there is none
  std::optional<bool> exists;
  QString source;  // "installed" or "running"
};

struct CatalogueEntry {
  QString id;
  QString name;
  QByteArray icon;
  bool exists = true;
  QString source;

  // Only an entry with an executable can be kept outside the tunnel.
  bool pickable() const { return !id.isEmpty(); }
  friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

using FileExists = std::function<bool(const QString& path)>;

// Rows keyed by lower-case id, or "unresolved:" + lower-case name without
// one; a row with neither is skipped and a later row of a key replaces the
// earlier one. Names are trimmed (a row without one takes its path's last
// part) and an absent `exists` is true. Each stored path whose lower-case
// form is no key yet is added: named by its last part, without icon, existing
// when `exists` says so. Sorted by lower-case name.
QList<CatalogueEntry> catalogueFromRows(const QList<ProgramRow>& rows, const QStringList& storedPaths,
                                        const FileExists& exists);

// Where the system's programs come from (the plugin's programs channel).
class InstalledProgramsSource {
 public:
  virtual ~InstalledProgramsSource() = default;
  // None when no list could be had: no plugin, an error or no answer.
  virtual QCoro::Task<std::optional<QList<ProgramRow>>> list() = 0;
  // The executable the person chose in a file dialog; none when cancelled.
  virtual QCoro::Task<std::optional<CatalogueEntry>> pickExecutable() = 0;
};

// The catalogue of `source`'s programs and `storedPaths`, whose files are
// looked up now. Without a list the stored programs appear alone and a
// degraded diagnostics record says why the system's are missing.
QCoro::Task<QList<CatalogueEntry>> loadCatalogue(InstalledProgramsSource& source, QStringList storedPaths);

}  // namespace orvantis::bypass
