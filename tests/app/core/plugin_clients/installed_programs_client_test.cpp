// The application's catalogue against the real plugin (a temporary XDG tree)
// and against a host without it, and where the executable dialog comes from.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "app/core/diagnostics/diagnostics.h"
#include "app/core/plugin_clients/plugin_installed_programs.h"
#include "host/plugin_host.h"

namespace orvantis::bypass {
namespace {

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int degradedCatalogueRecords() {
  int count = 0;
  for (const std::string& text : Diagnostics::current().events()) {
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    if (record.value(QStringLiteral("code")).toString() == QLatin1String("degraded") &&
        record.value(QStringLiteral("action")).toString() == QLatin1String("appsCatalog")) {
      ++count;
    }
  }
  return count;
}

class InstalledProgramsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("home/applications")) && dir.mkpath(QStringLiteral("bin")) &&
                dir.mkpath(QStringLiteral("empty")));
    program = root.filePath(QStringLiteral("bin/atlas"));
    kept = root.filePath(QStringLiteral("bin/kept"));
    ASSERT_TRUE(write(program, "#!/bin/sh\n") && write(kept, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    program = QFileInfo(program).canonicalFilePath();
    ASSERT_TRUE(write(root.filePath(QStringLiteral("home/applications/atlas.desktop")),
                      ("[Desktop Entry]\nType=Application\nName=Atlas\nExec=" + program + "\n").toUtf8()));
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("empty")).toUtf8());
  }
  void TearDown() override {
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
  }
  void LoadPlugin() {
    QString error;
    ASSERT_TRUE(host.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
  }
  const CatalogueEntry* named(const QList<CatalogueEntry>& entries, const QString& name) {
    for (const CatalogueEntry& entry : entries) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }

  QTemporaryDir root;
  QString program;
  QString kept;
  host::PluginHost host;
};

TEST_F(InstalledProgramsClientTest, ThePluginsProgramsAndTheStoredOnesMakeOneCatalogue) {
  LoadPlugin();
  PluginInstalledPrograms source(host, [] { return QString(); });
  const int degradedBefore = degradedCatalogueRecords();
  // The stored form of the listed program differs in letter case only.
  const QList<CatalogueEntry> entries =
      QCoro::waitFor(loadCatalogue(source, {program.toUpper(), kept, QStringLiteral("/nowhere/gone")}));

  const CatalogueEntry* atlas = named(entries, QStringLiteral("Atlas"));
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->id, program);
  EXPECT_EQ(atlas->source, QStringLiteral("installed"));
  EXPECT_EQ(named(entries, QFileInfo(program).fileName().toUpper()), nullptr);
  ASSERT_NE(named(entries, QStringLiteral("kept")), nullptr);
  EXPECT_TRUE(named(entries, QStringLiteral("kept"))->exists);
  ASSERT_NE(named(entries, QStringLiteral("gone")), nullptr);
  EXPECT_FALSE(named(entries, QStringLiteral("gone"))->exists);
  EXPECT_EQ(degradedCatalogueRecords(), degradedBefore);
}

TEST_F(InstalledProgramsClientTest, WithoutThePluginOnlyTheStoredProgramsAppearAndTheCatalogueIsDegraded) {
  PluginInstalledPrograms source(host, [] { return QString(); });
  const int degradedBefore = degradedCatalogueRecords();
  const QList<CatalogueEntry> entries = QCoro::waitFor(loadCatalogue(source, {kept}));
  EXPECT_EQ(entries, (QList<CatalogueEntry>{{kept, QStringLiteral("kept"), {}, true, {}}}));
  EXPECT_EQ(degradedCatalogueRecords(), degradedBefore + 1);
}

TEST_F(InstalledProgramsClientTest, WhereThePluginShowsNoDialogTheApplicationsOwnChooses) {
  LoadPlugin();
  QString choice = kept;
  int asked = 0;
  PluginInstalledPrograms source(host, [&] {
    ++asked;
    return choice;
  });
  EXPECT_EQ(QCoro::waitFor(source.pickExecutable()),
            (CatalogueEntry{kept, QStringLiteral("kept"), {}, true, QStringLiteral("running")}));
  choice.clear();  // cancelled
  EXPECT_EQ(QCoro::waitFor(source.pickExecutable()), std::nullopt);
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace orvantis::bypass
