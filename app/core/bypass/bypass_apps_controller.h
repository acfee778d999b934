#pragma once
// The programs the person keeps outside the tunnel, stored as a sorted list
// of their paths, and whether the connection in effect can honour them.

#include <QObject>
#include <QString>
#include <QStringList>

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::bypass {

// Only the core's own adapter on Windows can tell programs apart; a person
// is never told a program bypasses the tunnel when it does not.
enum class ProgramBypass { works, proxyMode, throughTun2Socks, killSwitchOn, notOnThisSystem };

ProgramBypass programBypass(bool tunnel, bool throughTun2Socks, bool killSwitchOn);

class BypassAppsController : public QObject {
  Q_OBJECT

 public:
  static inline const QString kPreferenceKey = QStringLiteral("orvantis.bypassApps.windows");

  explicit BypassAppsController(PreferencesStore& preferences);

  const QStringList& paths() const { return paths_; }
  void toggle(const QString& path, bool bypassed);

 signals:
  void changed();

 private:
  PreferencesStore& preferences_;
  QStringList paths_;
};

}  // namespace orvantis::bypass
