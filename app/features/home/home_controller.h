#pragma once
// The home screen's view of the connection: the texts of the snapshot and
// the main button's action. QML binds to it and calls `press`.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/core/l10n/locale_controller.h"
#include "app/features/home/home_texts.h"

namespace orvantis::vpn {
class KillSwitchController;
class VpnController;
}  // namespace orvantis::vpn

namespace orvantis::home {

class HomeController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(bool headlineIsError READ headlineIsError NOTIFY changed)
  Q_PROPERTY(QString subline READ subline NOTIFY changed)
  Q_PROPERTY(QString traffic READ traffic NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
  Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString serverLabel READ serverLabel NOTIFY changed)
  Q_PROPERTY(QString serverRowTarget READ serverRowTarget NOTIFY changed)
  // Connected with data flowing: the backdrop shows a little clearer.
  Q_PROPERTY(bool connectedAndFlowing READ connectedAndFlowing NOTIFY changed)
  // The mode chip: the mode in effect, and whether tunnel mode waits for administrator rights.
  Q_PROPERTY(QString modeLabel READ modeLabel NOTIFY changed)
  Q_PROPERTY(bool needsElevation READ needsElevation NOTIFY changed)
  // A kill switch block an earlier run left stays without administrator rights.
  Q_PROPERTY(bool leftoverBlock READ leftoverBlock NOTIFY changed)

 public:
  HomeController(vpn::VpnController& vpn, const vpn::KillSwitchController& killSwitch,
                 const l10n::LocaleController& locale, QObject* parent = nullptr);

  QString headline() const { return texts_.headline; }
  bool headlineIsError() const { return texts_.headlineIsError; }
  QString subline() const { return texts_.subline; }
  QString traffic() const { return texts_.traffic; }
  QString error() const { return texts_.error; }
  QString notice() const { return texts_.notice; }
  QString buttonLabel() const { return texts_.buttonLabel; }
  bool buttonEnabled() const { return texts_.buttonEnabled; }
  bool busy() const { return texts_.busy; }
  QString serverLabel() const;
  // Where the server row leads: the servers, or the account screen (where
  // servers come from) while there are none.
  QString serverRowTarget() const;
  bool connectedAndFlowing() const;
  QString modeLabel() const;
  bool needsElevation() const;
  bool leftoverBlock() const;

  Q_INVOKABLE void press();
  // To the other mode than the one chosen.
  Q_INVOKABLE void switchMode();
  // Starts the program again with administrator rights, for tunnel mode.
  Q_INVOKABLE void restartElevated();
  // Hides the leftover block's banner for this run.
  Q_INVOKABLE void dismissLeftoverBlock();

 signals:
  void changed();

 private:
  void refresh();

  vpn::VpnController& vpn_;
  const vpn::KillSwitchController& killSwitch_;
  const l10n::LocaleController& locale_;
  bool leftoverBlockDismissed_ = false;
  HomeTexts texts_;
};

}  // namespace orvantis::home
