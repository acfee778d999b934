#include "app/features/account/sign_in_form.h"

#include "app/core/account/subscription_links.h"
#include "app/core/l10n/words.h"
#include "app/features/account/form_checks.h"

namespace orvantis::account_screens {

using l10n::words;

QVariantMap signInTexts(const SignInChoices& c, bool ru) {
  QVariantMap t;
  t[QStringLiteral("title")] = c.linkMode      ? words(ru, "Sign in with a link", "Вход по ссылке")
                               : c.registering ? words(ru, "Sign up", "Регистрация")
                                               : words(ru, "Sign in", "Вход");
  t[QStringLiteral("back")] = words(ru, "Back", "Назад");
  t[QStringLiteral("signInTab")] = words(ru, "Sign in", "Вход");
  t[QStringLiteral("registerTab")] = words(ru, "Sign up", "Регистрация");
  t[QStringLiteral("intro")] =
      c.linkMode ? words(ru,
                         "Get the link from the bot. You do not need the whole address — the code after the last "
                         "slash is enough.",
                         "Возьмите ссылку в боте. Вводить её целиком не нужно — хватит кода после последней косой "
                         "черты.")
                 : words(ru, "One account for the site, the bot and the apps. Payment happens on the site or in the bot.",
                         "Один аккаунт на сайте, в боте и в приложениях. Оплата — на сайте или в боте.");
  t[QStringLiteral("link")] = words(ru, "Subscription link or code", "Ссылка или код подписки");
  t[QStringLiteral("linkHint")] = QStringLiteral("k7Qm2kR9xWpL4vTz");
  t[QStringLiteral("name")] = words(ru, "Name", "Имя");
  t[QStringLiteral("nameHint")] = words(ru, "What should we call you", "Как к вам обращаться");
  t[QStringLiteral("invited")] = words(ru, "I was invited", "Меня пригласили");
  t[QStringLiteral("invite")] = words(ru, "Invite code", "Код приглашения");
  t[QStringLiteral("inviteHint")] = words(ru, "if someone invited you", "если вас пригласили");
  t[QStringLiteral("email")] = QStringLiteral("E-mail");
  t[QStringLiteral("emailHint")] = QStringLiteral("name@example.com");
  t[QStringLiteral("password")] = words(ru, "Password", "Пароль");
  t[QStringLiteral("passwordHint")] = QStringLiteral("••••••••");
  t[QStringLiteral("passwordToggle")] = c.passwordHidden ? words(ru, "Show password", "Показать пароль")
                                                         : words(ru, "Hide password", "Скрыть пароль");
  t[QStringLiteral("terms")] = words(ru, "I accept the service terms", "Принимаю условия сервиса");
  t[QStringLiteral("privacy")] = words(ru, "I have read the privacy policy", "Ознакомился с политикой обработки данных");
  t[QStringLiteral("termsLink")] = words(ru, "Service terms", "Условия сервиса");
  t[QStringLiteral("privacyLink")] = words(ru, "Privacy policy", "Политика обработки данных");
  t[QStringLiteral("submit")] = c.linkMode      ? words(ru, "Connect", "Подключить")
                                : c.registering ? words(ru, "Create account", "Создать аккаунт")
                                                : words(ru, "Sign in", "Войти");
  t[QStringLiteral("forgot")] = words(ru, "Forgot your password?", "Забыли пароль?");
  t[QStringLiteral("modeLink")] = c.linkMode ? words(ru, "Sign in with an account", "Войти в аккаунт")
                                             : words(ru, "I already have a subscription link", "Уже есть ссылка подписки");
  t[QStringLiteral("webAccount")] = words(ru, "Web account", "Личный кабинет");
  return t;
}

std::optional<QString> legalRefusal(const SignInChoices& c, bool ru) {
  if (!c.registering || c.linkMode || (c.termsAccepted && c.privacyAcknowledged)) return std::nullopt;
  return words(ru, "Accept the service terms and acknowledge the privacy policy.",
               "Примите условия сервиса и ознакомьтесь с политикой обработки данных.");
}

std::optional<QString> fieldRefusal(const SignInChoices& c, const SignInFields& f, const ServiceHosts& hosts,
                                    bool ru) {
  if (c.linkMode) {
    if (account::normalizeSubscriptionInput(f.link, hosts)) return std::nullopt;
    return words(ru, "That link returned no servers. Check the code.",
                 "По этой ссылке не пришло ни одного сервера. Проверьте код.");
  }
  if (!plausibleEmail(f.email)) return words(ru, "Enter a valid e-mail", "Введите корректный e-mail");
  if (!longEnoughPassword(f.password)) {
    return words(ru, "Password must be at least 8 characters", "Пароль — от 8 символов");
  }
  return std::nullopt;
}

}  // namespace orvantis::account_screens
