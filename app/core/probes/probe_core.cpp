#include "app/core/probes/probe_core.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroProcess>

#include <algorithm>
#include <set>

#include "app/core/probes/probe_core_process.h"

namespace orvantis::probes {
namespace {

using namespace std::chrono_literals;

constexpr auto kPoliteStopWait = 1000ms;
constexpr auto kKillWait = 2000ms;
constexpr auto kStartWait = 5000ms;

std::set<ProbeCore*>& live() {
  static std::set<ProbeCore*> cores;
  return cores;
}

void endAllAtQuit() {
  static bool connected = false;
  if (connected || !QCoreApplication::instance()) return;
  connected = true;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &endAllProbeCores);
}

bool writePrivateFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    return false;
  }
  return file.write(content) == content.size() && file.flush();
}

}  // namespace

std::unique_ptr<ProbeCore> ProbeCore::create(const QString& configText, const QString& tempRoot) {
  QTemporaryDir made(QDir(tempRoot).filePath(kProbeFolderPrefix + QStringLiteral("XXXXXX")));
  if (!made.isValid()) return nullptr;
  if (!writePrivateFile(made.filePath(QStringLiteral("config.json")), configText.toUtf8())) return nullptr;
  made.setAutoRemove(false);
  return std::unique_ptr<ProbeCore>(new ProbeCore(made.path()));
}

ProbeCore::ProbeCore(QString folder) : folder_(std::move(folder)) {
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
  endWithThisProcess(process_);
  // Also when the core ends by itself: its configuration is not needed any more.
  connect(&process_, &QProcess::finished, this, &ProbeCore::removeFolder);
  live().insert(this);
  endAllAtQuit();
}

ProbeCore::~ProbeCore() {
  live().erase(this);
  endNow();
}

QCoro::Task<bool> ProbeCore::start(const QString& corePath) {
  process_.start(corePath, {QStringLiteral("-config"), QDir(folder_).filePath(QStringLiteral("config.json"))});
  auto processWaits = qCoro(process_);  // named: gcc 12 ends awaited temporaries too early
  if (co_await processWaits.waitForStarted(kStartWait)) co_return true;
  process_.kill();
  co_await processWaits.waitForFinished(kKillWait);
  if (!running()) removeFolder();
  co_return false;
}

QCoro::Task<> ProbeCore::end() {
  auto processWaits = qCoro(process_);  // named: gcc 12 ends awaited temporaries too early
  if (running() && kPoliteStopExists) {
    process_.terminate();
    co_await processWaits.waitForFinished(kPoliteStopWait);
  }
  if (running()) {
    process_.kill();
    co_await processWaits.waitForFinished(kKillWait);
  }
  // A process that will not die keeps its folder until it does, or until the next start's purge.
  if (!running()) removeFolder();
}

void ProbeCore::endNow() {
  if (running() && kPoliteStopExists) {
    process_.terminate();
    process_.waitForFinished(static_cast<int>(kPoliteStopWait.count()));
  }
  if (running()) {
    process_.kill();
    process_.waitForFinished(static_cast<int>(kKillWait.count()));
  }
  if (!running()) removeFolder();
}

void ProbeCore::removeFolder() {
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

void endAllProbeCores() {
  for (ProbeCore* core : std::vector<ProbeCore*>(live().begin(), live().end())) core->endNow();
}

std::vector<QString> liveProbeFolders() {
  std::vector<QString> folders;
  for (const ProbeCore* core : live()) folders.push_back(QFileInfo(core->folder()).canonicalFilePath());
  return folders;
}

int purgeLeftoverProbeFolders(const QString& tempRoot) {
  const std::vector<QString> owned = liveProbeFolders();
  int purged = 0;
  const QDir root(tempRoot);
  for (const QFileInfo& entry :
       root.entryInfoList({kProbeFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (std::find(owned.begin(), owned.end(), entry.canonicalFilePath()) != owned.end()) continue;
    if (QDir(entry.absoluteFilePath()).removeRecursively()) ++purged;
  }
  return purged;
}

}  // namespace orvantis::probes
