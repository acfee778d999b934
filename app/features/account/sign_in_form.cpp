/*
 * Words the sign-in screen and decides whether its input may be sent. The functions keep no state:
 * they work from the choices, fields and language passed in, so the controller can call them again
 * after each change. A refusal comes back as the text to show, and nullopt means there is nothing
 * against sending.
 */
#include "app/features/account/sign_in_form.h"

#include "app/core/account/subscription_links.h"
#include "app/core/l10n/texts.h"
#include "app/features/account/form_checks.h"

namespace orvantis::account_screens {

using l10n::Text;

QVariantMap signInTexts(const SignInChoices& c, const l10n::L& l) {
  QVariantMap t;
  // Link mode is tested first because registering can still be set beneath it. With both set, the
  // title is the link one, and the submit button and run() follow the same order.
  t[QStringLiteral("title")] = c.linkMode      ? l.text(Text::signInWithLinkTitle)
                               : c.registering ? l.text(Text::signUp)
                                               : l.text(Text::signInTitle);
  t[QStringLiteral("signInTab")] = l.text(Text::signInTitle);
  t[QStringLiteral("registerTab")] = l.text(Text::signUp);
  t[QStringLiteral("intro")] = c.linkMode ? l.text(Text::linkIntro) : l.text(Text::accountIntro);
  t[QStringLiteral("link")] = l.text(Text::subscriptionLinkField);
  t[QStringLiteral("linkHint")] = QStringLiteral("k7Qm2kR9xWpL4vTz");
  t[QStringLiteral("name")] = l.text(Text::nameField);
  t[QStringLiteral("nameHint")] = l.text(Text::nameHint);
  t[QStringLiteral("invited")] = l.text(Text::iWasInvited);
  t[QStringLiteral("invite")] = l.text(Text::inviteCodeField);
  t[QStringLiteral("inviteHint")] = l.text(Text::inviteCodeHint);
  t[QStringLiteral("email")] = l.text(Text::emailField);
  t[QStringLiteral("emailHint")] = l.text(Text::emailSample);
  t[QStringLiteral("password")] = l.text(Text::passwordField);
  t[QStringLiteral("passwordHint")] = QStringLiteral("••••••••");
  // Names what a press will do, not the present state: a hidden password gives the "show" text.
  t[QStringLiteral("passwordToggle")] = c.passwordHidden ? l.text(Text::showPassword) : l.text(Text::hidePassword);
  t[QStringLiteral("terms")] = l.text(Text::acceptTerms);
  t[QStringLiteral("privacy")] = l.text(Text::acknowledgePrivacy);
  t[QStringLiteral("termsLink")] = l.text(Text::serviceTerms);
  t[QStringLiteral("privacyLink")] = l.text(Text::privacyPolicy);
  t[QStringLiteral("submit")] = c.linkMode      ? l.text(Text::connect)
                                : c.registering ? l.text(Text::createAccount)
                                                : l.text(Text::signIn);
  t[QStringLiteral("forgot")] = l.text(Text::forgotYourPassword);
  t[QStringLiteral("modeLink")] = c.linkMode ? l.text(Text::signInWithAccount) : l.text(Text::haveSubscriptionLink);
  t[QStringLiteral("webAccount")] = l.text(Text::webAccount);
  return t;
}

std::optional<QString> legalRefusal(const SignInChoices& c, const l10n::L& l) {
  // Only a registration needs the boxes. With terms ticked and privacy not, it is refused; in link
  // mode it passes even if registering is still set.
  if (!c.registering || c.linkMode || (c.termsAccepted && c.privacyAcknowledged)) return std::nullopt;
  return l.text(Text::acceptTermsFirst);
}

// Gives the first refusal only, so a bad e-mail hides a short password. The name and the invite
// code are not checked here.
std::optional<QString> fieldRefusal(const SignInChoices& c, const SignInFields& f, const ServiceHosts& hosts,
                                    const l10n::L& l) {
  if (c.linkMode) {
    // Only success matters here; the normalized form is dropped, and run() passes on the link as
    // typed.
    if (account::normalizeSubscriptionInput(f.link, hosts)) return std::nullopt;
    return l.text(Text::linkReturnedNoServers);
  }
  if (!plausibleEmail(f.email)) return l.text(Text::enterValidEmail);
  // Applies to signing in as well as to registering.
  if (!longEnoughPassword(f.password)) return l.text(Text::passwordTooShort);
  return std::nullopt;
}

}  // namespace orvantis::account_screens
