#pragma once
// One of the home screen's account banners (the subscription's end, or its
// traffic running out) bound to the account: whether it shows, at which
// stage, and its two actions. The dismissed stage is read from the
// preferences when the banner is made, before it can show.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

#include "app/core/account/account_banners.h"
#include "app/features/account/account_screen_controller.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::account_screens {

class AccountBannerController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(Stage stage READ stage NOTIFY changed)
  Q_PROPERTY(bool trial READ trial NOTIFY changed)
  Q_PROPERTY(int daysLeft READ daysLeft NOTIFY changed)
  Q_PROPERTY(bool danger READ danger NOTIFY changed)
  // In the interface language.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  // The expiry banner's stages, then the traffic banner's, each in order.
  enum class Stage { None, EndsSoon, EndsToday, Ended, TrafficLow, TrafficNearlyGone, TrafficUsedUp };
  Q_ENUM(Stage)

  AccountBannerController(account::BannerKind kind, AccountScreenController& account, PreferencesStore& preferences,
                          QObject* parent = nullptr);

  bool visible() const { return stage_.has_value(); }
  Stage stage() const;
  bool trial() const;
  int daysLeft() const;
  // The last stage (ended, used up) is a danger; the earlier ones a warning.
  bool danger() const { return stage_ == account::kFinalStage; }
  QString title() const;
  QString subtitle() const;

  // Hides the banner at its stage, and the earlier stages, for this period.
  Q_INVOKABLE void dismiss();
  // The web account page, where the subscription is renewed.
  Q_INVOKABLE void renew() const;

 signals:
  void changed();

 private:
  void update();

  account::BannerKind kind_;
  AccountScreenController& account_;
  PreferencesStore& preferences_;
  std::optional<api::OrvantisSubscription> subscription_;
  std::optional<account::BannerDismissal> dismissal_;
  std::optional<int> stage_;
};

}  // namespace orvantis::account_screens
