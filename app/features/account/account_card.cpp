#include "app/features/account/account_card.h"

#include <algorithm>

#include "app/core/l10n/byte_counts.h"
#include "app/core/l10n/plurals.h"
#include "app/core/l10n/words.h"

namespace orvantis::account_screens {

using l10n::gigabytes;
using l10n::words;
namespace {

std::optional<double> share(double used, double limit) {
  if (limit <= 0) return std::nullopt;
  return std::clamp(used / limit, 0.0, 1.0);
}

QString noCap(bool ru) { return words(ru, "no cap", "без ограничения"); }
QString gbUnit(bool ru) { return words(ru, " GB", " ГБ"); }

bool inActiveGroup(const account::AccountState& s) {
  return s.group && s.group->status() == groups::GroupReadStatus::active;
}

bool memberOfActiveGroup(const account::AccountState& s) {
  return inActiveGroup(s) && s.group->role() == groups::GroupRole::member;
}

std::vector<UsageBar> usageBars(const account::AccountState& s, bool ru) {
  std::vector<UsageBar> bars;
  if (inActiveGroup(s)) {
    const std::int64_t used = s.group->trafficUsed().value_or(0);
    const std::int64_t limit = s.group->trafficLimit().value_or(0);
    bars.push_back({words(ru, "Shared traffic", "Общий трафик"),
                    limit > 0 ? gigabytes(used) + QStringLiteral(" / ") + gigabytes(limit) + gbUnit(ru)
                              : gigabytes(used) + gbUnit(ru) + QStringLiteral(" · ") + noCap(ru),
                    share(double(used), double(limit))});
    const std::int64_t count = s.group->deviceCount().value_or(0);
    const std::int64_t most = s.group->deviceLimit().value_or(0);
    bars.push_back({words(ru, "Devices", "Устройства"),
                    most > 0 ? QStringLiteral("%1 / %2").arg(count).arg(most)
                             : QString::number(count) + QStringLiteral(" · ") + noCap(ru),
                    share(double(count), double(most))});
    return bars;
  }
  if (!s.subscription) return bars;
  const api::OrvantisSubscription& plan = *s.subscription;
  const std::int64_t used = plan.usedTrafficBytes.value_or(0);
  // The personal limit is a number of gigabytes.
  bars.push_back({words(ru, "Traffic", "Трафик"),
                  plan.trafficLimit > 0
                      ? gigabytes(used) + QStringLiteral(" / ") + QString::number(plan.trafficLimit) + gbUnit(ru)
                      : gigabytes(used) + gbUnit(ru) + QStringLiteral(" · ") + noCap(ru),
                  share(double(used), double(plan.trafficLimit) * l10n::kGibibyte)});
  if (s.devices) {
    bars.push_back({words(ru, "Devices", "Устройства"),
                    QStringLiteral("%1 / %2").arg(s.devices->currentCount).arg(s.devices->maxCount),
                    s.devices->maxCount < 1 ? std::nullopt
                                            : share(double(s.devices->currentCount), double(s.devices->maxCount))});
  } else {
    bars.push_back({words(ru, "Devices", "Устройства"),
                    words(ru, "up to ", "до ") +
                        l10n::counted(plan.deviceLimit, {"device", "devices", "устройства", "устройств", "устройств"},
                                      ru),
                    std::nullopt});
  }
  return bars;
}

std::vector<DeviceRow> deviceRows(const account::AccountState& s) {
  std::vector<DeviceRow> rows;
  if (s.groupPreviewStatus || !s.devices) return rows;
  for (const api::OrvantisDevice& device : s.devices->devices) {
    QStringList parts;
    for (const auto& part : {device.platform, device.deviceModel}) {
      if (part && !part->isEmpty()) parts.append(*part);
    }
    rows.push_back({parts.join(QStringLiteral(" · ")), device.osVersion.value_or(QString())});
  }
  return rows;
}

AccountCard signedIn(const account::AccountState& s, bool ru) {
  const api::OrvantisUser& user = *s.user;
  AccountCard card{.kind = CardKind::signedIn};
  card.title = user.name.isEmpty() ? words(ru, "Account", "Аккаунт") : user.name;
  if (user.email && !user.email->isEmpty()) {
    card.contact = *user.email;
  } else if (user.username && !user.username->isEmpty()) {
    card.contact = QLatin1Char('@') + *user.username;
  }
  card.subscriptionCaption = words(ru, "Subscription", "Подписка").toUpper();
  if (s.groupPreviewStatus == account::GroupPreviewStatus::error) {
    card.plan = words(ru, "Access status is not verified", "Состояние доступа не подтверждено");
  } else if (s.subscription) {
    card.plan = s.subscription->planName;
  } else {
    card.plan = memberOfActiveGroup(s) ? words(ru, "Group access", "Групповой доступ")
                                       : words(ru, "No subscription yet", "Подписки пока нет");
  }
  if (!s.subscription && !memberOfActiveGroup(s)) {
    card.trialNote = words(ru, "Check trial availability and terms in your account on the website.",
                           "Доступность и условия пробного доступа проверяются в личном кабинете.");
  }
  if (s.subscription) {
    // An active plan without a date has no end to show.
    const std::optional<QDateTime>& end = s.subscription->expireAt;
    card.validity = !s.subscription->isActive() ? words(ru, "expired", "истекла") + QStringLiteral(" · ")
                    : end ? words(ru, "Valid until ", "Действует до ") + end->date().toString(QStringLiteral("dd.MM.yyyy"))
                          : QString();
  }
  card.usage = usageBars(s, ru);
  if (s.subscriptionUnavailable) {
    card.unavailableNote = words(ru, "The subscription is active, but the server list did not load. Tap “Refresh”.",
                                 "Подписка есть, но список серверов не загрузился. Нажмите «Обновить».");
  }
  if (!user.isEmailVerified) {
    card.emailNote = words(ru, "Confirm your e-mail in the web account — payment is unavailable until you do.",
                           "Подтвердите e-mail в личном кабинете — без этого оплата недоступна.");
  }
  if (user.authType == QStringLiteral("TELEGRAM")) {
    card.telegramNote = words(ru, "This account was created through Telegram. Set a password in the web account to sign "
                                  "in by e-mail too.",
                              "Аккаунт создан через Telegram. Задайте пароль в кабинете, чтобы входить и по e-mail.");
  }
  if (!s.group || s.group->role() == groups::GroupRole::owner) {
    card.webButton = s.subscription ? words(ru, "Renew on the site", "Продлить на сайте")
                                    : words(ru, "Get a subscription", "Оформить подписку");
  }
  card.devices = deviceRows(s);
  return card;
}

AccountCard signedOut(bool ru) {
  return {.kind = CardKind::signedOut,
          .title = words(ru, "You are not signed in", "Вы не вошли в аккаунт"),
          .body = words(ru, "Sign in and the servers will load themselves. It is the same account as on the site and "
                            "in the bot.",
                        "Войдите — серверы загрузятся сами. Аккаунт тот же, что на сайте и в боте.")};
}

QString signOutStepText(account::SignOutStep step, bool ru) {
  switch (step) {
    case account::SignOutStep::disconnect:
      return words(ru, "the VPN did not stop", "VPN не остановился");
    case account::SignOutStep::servers:
      return words(ru, "the server list was not removed", "список серверов не удалён");
    case account::SignOutStep::link:
      return words(ru, "the saved subscription link was not removed", "сохранённая ссылка подписки не удалена");
    case account::SignOutStep::session:
      return words(ru, "the session could not be removed from this computer",
                   "сессию не удалось удалить с этого компьютера");
  }
  return {};
}

QString signOutFailureText(const std::vector<account::SignOutStep>& steps, bool ru) {
  QStringList parts;
  for (const account::SignOutStep step : steps) parts.append(signOutStepText(step, ru));
  return words(ru, "Signed out, but not everything was cleaned up: ", "Вы вышли, но очистка не завершилась: ") +
         parts.join(QStringLiteral("; ")) +
         words(ru, ". Check Diagnostics, or sign in and out again.",
               ". Загляните в диагностику или войдите и выйдите ещё раз.");
}

}  // namespace

QString notRememberedNote(bool ru) {
  return words(ru, "This computer has no secure storage running, so your sign-in will last only until Orvantis "
                   "closes.",
               "На этом компьютере не работает защищённое хранилище, поэтому вход сохранится только до закрытия "
               "Orvantis.");
}

AccountCard accountCard(const account::AccountView& view, std::size_t servers, const QString& siteDomain,
                        bool remembersSignIn, bool ru) {
  using Phase = account::AccountView::Phase;
  if (view.phase == Phase::loading) return {};
  AccountCard out = signedOut(ru);
  if (!remembersSignIn) out.status = notRememberedNote(ru);
  if (view.phase == Phase::error) return out;
  if (!view.data.signOutFailures.empty()) out.status = signOutFailureText(view.data.signOutFailures, ru);
  const account::AccountState& s = view.data;
  if (s.user) return signedIn(s, ru);
  if (s.subscriptionLink) {
    return {.kind = CardKind::byLink,
            .title = words(ru, "Subscription connected", "Подписка подключена"),
            .body = words(ru, "Servers are loaded — you can connect. Expiry, devices and payment live in the cabinet on "
                              "the site.",
                          "Серверы загружены — можно подключаться. Срок подписки, устройства и оплата смотрите в "
                          "личном кабинете на сайте."),
            .status = s.subscriptionUnavailable
                          ? words(ru, "Could not load the server list. Press «Refresh» once you are online.",
                                  "Список серверов загрузить не удалось. Нажмите «Обновить», когда появится сеть.")
                          : words(ru, "Servers: ", "Серверов: ") + QString::number(servers)};
  }
  if (s.sessionUnreadable) {
    return {.kind = CardKind::sessionUnreadable,
            .title = words(ru, "Could not read your saved sign-in", "Не удалось прочитать сохранённый вход"),
            .body = words(ru, "The system's secure storage did not answer (it may be locked). Nothing was deleted: "
                              "unlock it and try again, or sign in anew.",
                          "Защищённое хранилище системы не ответило (возможно, оно заблокировано). Ничего не "
                          "удалено: разблокируйте его и повторите или войдите заново.")};
  }
  if (s.unreachable) {
    return {.kind = CardKind::unreachable,
            .title = words(ru, "Could not reach ", "Не удалось связаться с ") + siteDomain,
            .body = words(ru, "Your account status is unknown. If you signed in before, the session is still saved — "
                              "try again once you are online.",
                          "Состояние аккаунта неизвестно. Если вы уже входили, сессия сохранена — повторите, когда "
                          "появится сеть.")};
  }
  return out;
}

}  // namespace orvantis::account_screens
