/*
 * Gives QML one object for two places, the home screen's banner and the update row of the
 * settings. The getters defined inline return fields of texts_, which refresh() renews; the
 * remaining ones ask the update controller or the locale when called. A single changed() signal
 * serves all properties, so each change makes QML read every bound one again. The program creates
 * the object and passes in the update controller and locale.
 */
#pragma once
// The update banner of the home screen and the update row of the settings,
// bound to the update controller: their texts and their actions.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/core/l10n/locale_controller.h"
#include "app/features/update/update_texts.h"

namespace orvantis::updates {
class UpdateController;
}

namespace orvantis::update_screens {

class UpdateBannerController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString notes READ notes NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(QString mainAction READ mainAction NOTIFY changed)
  Q_PROPERTY(QString notNow READ notNow NOTIFY changed)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)
  Q_PROPERTY(QString openSite READ openSite NOTIFY changed)
  Q_PROPERTY(bool closable READ closable NOTIFY changed)
  Q_PROPERTY(QString rowTitle READ rowTitle NOTIFY changed)
  Q_PROPERTY(QString rowLine READ rowLine NOTIFY changed)
  Q_PROPERTY(bool rowEnabled READ rowEnabled NOTIFY changed)

 public:
  UpdateBannerController(updates::UpdateController& updates, const l10n::LocaleController& locale,
                         QObject* parent = nullptr);

  // False when the snapshot holds no update; the other banner texts are then left unfilled.
  bool visible() const { return texts_.visible; }
  QString title() const { return texts_.title; }
  QString notes() const { return texts_.notes; }
  QString progressText() const { return texts_.progress; }
  bool downloading() const;
  double progress() const;
  // False while a download still reports 0, true once it is above 0, and true in the ready stage
  // as well.
  bool progressKnown() const { return texts_.progressKnown; }
  QString failure() const { return texts_.failure; }
  // Left unfilled while downloading, when ready and after a failure, as there is nothing to start
  // in those stages.
  QString mainAction() const { return texts_.mainAction; }
  // Offered alongside mainAction, but not for a mandatory update.
  QString notNow() const { return texts_.notNow; }
  // Filled only while a download is running.
  QString cancelLabel() const { return texts_.cancel; }
  // Filled after a failure, except when the update was untrusted.
  QString openSite() const { return texts_.openSite; }
  // False for a mandatory update, and for others as long as a check or download is running.
  bool closable() const { return texts_.closable; }
  QString rowTitle() const;
  QString rowLine() const;
  bool rowEnabled() const;

  Q_INVOKABLE void install();
  Q_INVOKABLE void skip();
  Q_INVOKABLE void dismiss();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void openDownloadPage();
  // The settings row: a check that also offers a skipped build.
  Q_INVOKABLE void checkNow();

 signals:
  void changed();

 private:
  void refresh();

  // Held by reference and not owned: the update controller and the locale have to outlive this
  // object, since the getters read them at any time.
  updates::UpdateController& updates_;
  const l10n::LocaleController& locale_;
  // The wording as of the last refresh(). It has to be renewed before changed() is emitted, or
  // bindings would read the old texts.
  UpdateBannerTexts texts_;
};

}  // namespace orvantis::update_screens
