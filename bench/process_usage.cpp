#include "bench/process_usage.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace orvantis::bench {
namespace {

QString readProc(pid_t process, const char* name) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(process).arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll());
}

// The fields of /proc/<pid>/stat after the command name, which may hold spaces.
QStringList statFields(pid_t process) {
  const QString stat = readProc(process, "stat");
  const int end = stat.lastIndexOf(QLatin1Char(')'));
  return end < 0 ? QStringList() : stat.mid(end + 2).split(QLatin1Char(' '));
}

}  // namespace

std::vector<pid_t> processTree(pid_t root) {
  std::vector<pid_t> tree{root};
  for (std::size_t at = 0; at < tree.size(); ++at) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t candidate = entry.toInt(&number);
      if (!number) continue;
      const QStringList fields = statFields(candidate);
      if (fields.size() > 1 && fields[1].toInt() == tree[at]) tree.push_back(candidate);
    }
  }
  return tree;
}

Usage usageOf(pid_t process) {
  Usage usage;
  for (const QString& line : readProc(process, "status").split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("VmRSS:"))) usage.residentKiB = line.mid(6).trimmed().split(QLatin1Char(' '))[0].toLong();
  }
  const QStringList fields = statFields(process);
  // utime and stime are fields 14 and 15 of the whole line (11 and 12 here).
  if (fields.size() > 12) {
    usage.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
  }
  return usage;
}

}  // namespace orvantis::bench
