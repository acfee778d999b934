// An update as a person meets it, against the local service where the build
// looks for it (its hosts, its CA, its update keys): the signed offer shows on
// the home screen, Update downloads the package, and the package manager (a
// recording stand-in for pkexec) receives exactly the verified file; the
// program then quits to start the new version and leaves no download behind.
// A package that does not match its signed hash never reaches the package
// manager. Every state is photographed in every look. Runs inside a private
// Secret Service.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

#include "app/core/foundation/text_digest.h"
#include "tests/app/core/secrets/plugin_secrets.h"
#include "tests/app/features/looks.h"
#include "tests/app/features/person.h"
#include "tests/app/features/program_setup.h"
#include "tests/app/features/sign_in_path.h"
#include "tests/support/event_loop_waits.h"
#include "tests/tools/devservice/service_control.h"

namespace orvantis::testing {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

QByteArray packageBytes() {
  QByteArray bytes = "!<arch>\ndebian-binary   ";
  for (int i = 0; i < 30000; ++i) bytes += static_cast<char>(i * 31 + 7);
  return bytes;
}

std::set<QString> attemptFolders() {
  const QStringList found = QDir(QDir::tempPath()).entryList({QStringLiteral("orvantis-update-*")}, QDir::Dirs);
  return {found.begin(), found.end()};
}

class UpdatePathUiTest : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() {
    QDir(QStringLiteral(ORVANTIS_SCREENSHOTS)).removeRecursively();
    folder_ = new QTemporaryDir();
    QFile package(folder_->filePath(QStringLiteral("orvantis_0.3.0_amd64.deb")));
    package.open(QIODevice::WriteOnly);
    package.write(packageBytes());
    package.close();
    // The service on the build's own hosts, with the CA and keys the build compiled in.
    const shell::AccountSetup build = shell::AccountSetup::fromBuildSettings();
    service_ = new DevServiceProcess(ORVANTIS_DEVSERVICE_PROGRAM,
                                     {"--primary", build.settings.primaryHost, "--cdn", build.settings.cdnHost,
                                      "--subscription", build.hosts.subscription},
                                     QFileInfo(build.settings.extraCaFile).absolutePath());
  }
  static void TearDownTestSuite() {
    delete std::exchange(service_, nullptr);
    delete std::exchange(folder_, nullptr);
  }

  void SetUp() override {
    ASSERT_TRUE(inPrivateSecretService()) << "run through with_secret_service.sh, never against the user's keyring";
    ASSERT_TRUE(service_->ready()) << "the service did not start where the build expects it: "
                                   << service_->errorOutput().toStdString();
    ServiceControl control(*service_);
    ASSERT_TRUE(control.reset());
    QString error;
    ASSERT_TRUE(
        host_.loadPlugin(QStringLiteral(ORVANTIS_PLUGIN_PATH), "TesselVlessPluginRegisterWithRegistrar", &error))
        << error.toStdString();
    wearPalette(GetParam());
    QDir().mkpath(shots_.path());
    QFile::remove(record());
  }

  // Build 3 of 0.3.0 for Linux, signed by the service with the build's primary key.
  static void publish(const Json& linuxChange = Json::object()) {
    Json entry = {{"version", "0.3.0"},
                  {"build", 3},
                  {"path", "/dl/orvantis_0.3.0_amd64.deb"},
                  {"notes", "Faster connects"},
                  {"file", folder_->filePath(QStringLiteral("orvantis_0.3.0_amd64.deb")).toStdString()}};
    entry.update(linuxChange);
    ASSERT_TRUE(ServiceControl(*service_).publishUpdate({{"sequence", 3}, {"key_id", "primary"}, {"linux", entry}}));
  }

  static QString record() { return folder_->filePath(QStringLiteral("pkexec.record")); }

  // A pkexec that writes its arguments, one per line, and the hash of the
  // file it was handed, then succeeds.
  static updates::PackageManager recordingPackageManager() {
    const QString script = folder_->filePath(QStringLiteral("pkexec"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.partial'\n"
                              "sha256sum \"$4\" | cut -d' ' -f1 >> '%1.partial'\nmv '%1.partial' '%1'\n")
                   .arg(record())
                   .toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {.pkexec = script};
  }

  shell::ProgramSetup setup() const {
    return {.preferencesFile = folder_->filePath(QStringLiteral("preferences.json")),
            .account = buildAccountSetup(folder_->path()),
            .systemLanguage = GetParam().language(),
            .packageManager = recordingPackageManager()};
  }

  // The program with its home screen shown (an update is offered signed in
  // or not); none when the window did not come.
  std::unique_ptr<shell::Program> openOnHome() {
    auto program = std::make_unique<shell::Program>(host_, setup());
    QQuickWindow* window = program->window();
    if (window == nullptr) return nullptr;
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window)) return nullptr;
    Person person(*window);
    if (arriveHome(person) == nullptr) return nullptr;
    return program;
  }

  QString shot(const char* step) const { return shots_.filePath(QLatin1String(step) + QStringLiteral(".png")); }
  QString words(const char* english, const char* russian) const {
    return QString::fromUtf8(GetParam().russian ? russian : english);
  }

  static DevServiceProcess* service_;
  static QTemporaryDir* folder_;
  host::PluginHost host_;
  QDir shots_{QStringLiteral(ORVANTIS_SCREENSHOTS "/") + QLatin1String(GetParam().name)};
};

DevServiceProcess* UpdatePathUiTest::service_ = nullptr;
QTemporaryDir* UpdatePathUiTest::folder_ = nullptr;

TEST_P(UpdatePathUiTest, TheSignedPackageReachesThePackageManager) {
  publish();
  const std::set<QString> foldersBefore = attemptFolders();
  const std::unique_ptr<shell::Program> opened = openOnHome();
  ASSERT_TRUE(opened);
  shell::Program& program = *opened;
  Person person(*program.window());

  ASSERT_NE(person.await(QStringLiteral("updateBanner")), nullptr) << "no offer on the home screen";
  EXPECT_EQ(person.text(QStringLiteral("updateTitle")), words("Version 0.3.0", "Версия 0.3.0"));
  EXPECT_EQ(person.text(QStringLiteral("updateNotes")), QStringLiteral("Faster connects"));
  EXPECT_TRUE(person.photograph(shot("01-update-offered")));
  ASSERT_TRUE(person.press(QStringLiteral("updateInstall")));

  ASSERT_TRUE(spinUntil([] { return QFile::exists(record()); }, 30s)) << "the package manager was never called";
  QFile recorded(record());
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(lines.mid(0, 3),
            (QStringList{QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"), QStringLiteral("-y")}));
  EXPECT_TRUE(lines[3].startsWith(QDir::tempPath() + QStringLiteral("/orvantis-update-"))) << lines[3].toStdString();
  EXPECT_EQ(lines[4], sha256Hex(packageBytes()));

  EXPECT_TRUE(person.seesText(QStringLiteral("updateProgressText"),
                              words("Starting the installer…", "Запускаем установку…"), 10));
  EXPECT_TRUE(person.photograph(shot("02-update-installing")));
  ASSERT_TRUE(spinUntil([&] { return !program.restartAfterExit().isEmpty(); }, 10s)) << "the program did not quit";
  EXPECT_EQ(program.restartAfterExit(), QCoreApplication::applicationFilePath());
  EXPECT_EQ(attemptFolders(), foldersBefore) << "the download was left behind";
}

TEST_P(UpdatePathUiTest, APackageThatDoesNotMatchItsSignedHashIsNeverInstalled) {
  publish({{"sha256", std::string(64, 'a')}});
  const std::set<QString> foldersBefore = attemptFolders();
  const std::unique_ptr<shell::Program> opened = openOnHome();
  ASSERT_TRUE(opened);
  shell::Program& program = *opened;
  Person person(*program.window());

  ASSERT_TRUE(person.press(QStringLiteral("updateInstall")));
  EXPECT_TRUE(person.seesText(QStringLiteral("updateFailure"),
                              words("The downloaded file did not match the expected one. Update cancelled.",
                                    "Скачанный файл не совпал с ожидаемым. Обновление отменено."),
                              20));
  ASSERT_NE(person.await(QStringLiteral("updateOpenSite")), nullptr);
  EXPECT_TRUE(person.photograph(shot("03-update-failed")));
  EXPECT_FALSE(QFile::exists(record()));
  EXPECT_TRUE(program.restartAfterExit().isEmpty());
  EXPECT_EQ(attemptFolders(), foldersBefore);

  // The settings' update row says so, and checking again brings the offer back.
  ASSERT_TRUE(person.press(QStringLiteral("nav_settings")));
  EXPECT_EQ(person.text(QStringLiteral("updateRowTitle")), words("Updates", "Обновления"));
  EXPECT_EQ(person.text(QStringLiteral("updateRowLine")), words("Could not update", "Не удалось обновиться"));
  EXPECT_TRUE(person.photograph(shot("04-settings-after-failure")));
  ASSERT_TRUE(person.press(QStringLiteral("updateRow")));
  EXPECT_TRUE(person.seesText(QStringLiteral("updateRowLine"),
                              words("version 0.3.0 is available", "доступна версия 0.3.0"), 20));
  EXPECT_TRUE(person.photograph(shot("05-settings-offer")));
}

INSTANTIATE_TEST_SUITE_P(Looks, UpdatePathUiTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& look) { return testNameOf(look.param); });

}  // namespace
}  // namespace orvantis::testing
