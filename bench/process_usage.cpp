/*
 * Reads process figures as text from /proc and turns them into parents, trees and usage sums.
 * parentOf and usageOf both go through statFields, and processTree calls parentOf for every
 * numeric entry. A process may vanish between two reads; its file then reads as empty, and the
 * figures stay at zero.
 */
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
  // The last ')' is the one that closes the name, even in "42 (a) b) S 7". Skipping it and the
  // space makes the state field 0 and the parent field 1.
  const int end = stat.lastIndexOf(QLatin1Char(')'));
  return end < 0 ? QStringList() : stat.mid(end + 2).split(QLatin1Char(' '));
}

}  // namespace

pid_t parentOf(pid_t process) {
  const QStringList fields = statFields(process);
  return fields.size() > 1 ? static_cast<pid_t>(fields[1].toInt()) : 0;
}

std::vector<pid_t> processTree(pid_t root) {
  std::vector<pid_t> tree{root};
  // The vector doubles as the work queue: children found are appended and scanned in their turn.
  // It is walked by index because push_back may invalidate iterators.
  for (std::size_t at = 0; at < tree.size(); ++at) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const pid_t candidate = entry.toInt(&number);
      if (number && parentOf(candidate) == tree[at]) tree.push_back(candidate);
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
  // utime, stime, cutime and cstime are fields 14 to 17 of the whole line (11 to 14 here).
  if (fields.size() > 14) {
    // Clock ticks, not seconds: 250 ticks at 100 per second are 2.5 s.
    const double ticks = fields[11].toDouble() + fields[12].toDouble() + fields[13].toDouble() + fields[14].toDouble();
    usage.cpuSeconds = ticks / double(sysconf(_SC_CLK_TCK));
  }
  return usage;
}

Usage usageOf(const std::vector<pid_t>& processes) {
  Usage total;
  for (const pid_t process : processes) {
    const Usage one = usageOf(process);
    total.residentKiB += one.residentKiB;
    total.cpuSeconds += one.cpuSeconds;
  }
  return total;
}

QString programOf(pid_t process) {
  return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(process));
}

}  // namespace orvantis::bench
