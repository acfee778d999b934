#pragma once
// The plain cookie store of earlier versions: one file per jar key in a
// folder of its own. It is only read (to migrate what it holds), emptied,
// and given deletion markers, which carry no secret.

#include <QString>

#include <optional>

namespace orvantis::cookies {

class PlainCookieFiles {
 public:
  explicit PlainCookieFiles(QString folder) : folder_(std::move(folder)) {}

  // None when there is no file; throws when there is one that cannot be read.
  std::optional<QString> read(const QString& key) const;
  // Throws when the file cannot be written.
  void write(const QString& key, const QString& text) const;
  // Throws when the file exists and cannot be removed.
  void remove(const QString& key) const;

  // The file of `key`: its base64url form, so any key is a safe file name.
  QString pathOf(const QString& key) const;

 private:
  QString folder_;
};

}  // namespace orvantis::cookies
