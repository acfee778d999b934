#pragma once
// A Qt program started for a bench: offscreen, in folders of the run's own,
// without a session bus (no keyring, no desktop settings touched), its
// developer log on; and the first-frame moment it reports there.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvantis::bench {

void startOffscreen(QProcess& program, const QString& path, const QTemporaryDir& folder);

// The figure of its "first frame after N ms" line; -1 when none came within 30 s.
long waitForFirstFrame(QProcess& program);

// Ends it, by SIGTERM and after 10 s by SIGKILL.
void endProgram(QProcess& program);

}  // namespace orvantis::bench
