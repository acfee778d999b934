#pragma once
// The real plugin loaded by the real host, its protected store, and the
// folders a test may leave files in. Shared with the cookie tests.

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>

#include "app/core/plugin_clients/plugin_protected_store.h"
#include "host/plugin_host.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvantis::testing {

class PluginSecrets {
 public:
  PluginSecrets() {
    QString error;
    loaded_ = host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH),
                               "TesselVlessPluginRegisterWithRegistrar", &error);
    if (!loaded_) ADD_FAILURE() << error.toStdString();
  }

  bool loaded() const { return loaded_; }
  secrets::PluginProtectedStore& store() { return store_; }

 private:
  host::PluginHost host_;
  secrets::PluginProtectedStore store_{host_};
  bool loaded_ = false;
};

// A fresh value no earlier run can have left anywhere.
inline QString uniqueSecret(const char* what) {
  return QString::fromLatin1(what) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The test program's own folders (its TMPDIR and the XDG folders beside it).
inline QString testHome() { return QDir(QDir::tempPath() + QStringLiteral("/..")).canonicalPath(); }

// A fresh folder of the test's own under TMPDIR, kept after the test.
inline QString freshFolder(const QString& name) {
  QDir folder(QDir::tempPath() + QLatin1Char('/') + name);
  folder.removeRecursively();
  folder.mkpath(QStringLiteral("."));
  return folder.path();
}

// The files under `folder` whose bytes contain any of `values`.
inline QStringList filesContaining(const QString& folder, const QStringList& values) {
  QStringList found;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    for (const QString& value : values) {
      if (bytes.contains(value.toUtf8())) found.append(file.fileName());
    }
  }
  return found;
}

inline bool inPrivateSecretService() { return std::getenv("ORVANTIS_PRIVATE_SECRET_SERVICE") != nullptr; }

// Leaves this process without any way to a session bus, hence without a
// Secret Service: no address, a runtime folder without a "bus" socket, and
// no X display to autolaunch one for. Before the plugin first asks: GLib
// keeps the first bus it finds.
inline void leaveEverySessionBus() {
  static QTemporaryDir runtime;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("DISPLAY");
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
}

}  // namespace orvantis::testing
