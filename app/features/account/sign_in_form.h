#pragma once
// The sign-in screen's own state without the screen: which form it shows,
// what that form says, and what stops a submission before anything is sent.

#include <QString>
#include <QVariantMap>
#include <optional>

#include "app/core/foundation/service_hosts.h"
#include "app/core/l10n/texts.h"

namespace orvantis::account_screens {

struct SignInChoices {
  bool registering = false;
  bool linkMode = false;
  bool termsAccepted = false;
  bool privacyAcknowledged = false;
  bool inviteShown = false;
  bool passwordHidden = true;
};

struct SignInFields {
  QString email{};
  QString password{};
  QString name{};
  QString link{};
  QString inviteCode{};
};

// Every label of the form as it stands, by name ("title", "submit", ...).
QVariantMap signInTexts(const SignInChoices& choices, const l10n::L& l);

// The text that refuses a registration without both boxes ticked; none otherwise.
std::optional<QString> legalRefusal(const SignInChoices& choices, const l10n::L& l);

// The text that refuses the fields as typed; none when they may be sent.
std::optional<QString> fieldRefusal(const SignInChoices& choices, const SignInFields& fields, const ServiceHosts& hosts,
                                    const l10n::L& l);

}  // namespace orvantis::account_screens
