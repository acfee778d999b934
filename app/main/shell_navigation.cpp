#include "app/main/shell_navigation.h"

#include "app/core/account/account_controller.h"
#include "app/core/l10n/words.h"
#include "app/main/shell_routes.h"

namespace orvantis::shell {

static_assert(int(ShellNavigation::Stage::Inside) == int(ShellStage::inside));

ShellStage nextStage(ShellStage current, const account::AccountView& view) {
  return view.phase == account::AccountView::Phase::loading ? current : ShellStage::inside;
}

ShellNavigation::ShellNavigation(account::AccountController& account, const l10n::LocaleController& locale,
                                 QObject* parent)
    : QObject(parent), account_(account), locale_(locale) {
  connect(&locale_, &l10n::LocaleController::changed, this, &ShellNavigation::changed);
  connect(&account_, &account::AccountController::changed, this, &ShellNavigation::update);
  update();
}

void ShellNavigation::update() {
  const ShellStage next = nextStage(stage_, account_.view());
  if (next == stage_) return;
  stage_ = next;
  emit changed();
}

QVariantMap ShellNavigation::texts() const {
  return {
      {QStringLiteral("home"), l10n::words(locale_.russian(), "Connect", "Связь")},
      {QStringLiteral("account"), l10n::words(locale_.russian(), "Account", "Аккаунт")},
      {QStringLiteral("settings"), l10n::words(locale_.russian(), "Settings", "Настройки")},
      {QStringLiteral("back"), l10n::words(locale_.russian(), "Back", "Назад")},
      {QStringLiteral("coming"), l10n::words(locale_.russian(), "This screen comes with a later version of Orvantis.",
                                             "Этот экран появится в одной из следующих версий Orvantis.")}};
}

QString ShellNavigation::pathOf(const QString& location) const {
  const std::optional<Location> found = locate(location);
  return found ? found->path : QString();
}

bool ShellNavigation::opensRegistration(const QString& location) const {
  const std::optional<Location> found = locate(location);
  return found && found->registerMode;
}

QString ShellNavigation::comingTitle(const QString& path) const {
  struct Title {
    const char* path;
    const char* english;
    const char* russian;
  };
  static constexpr Title titles[] = {
      {"/setup", "Setup", "Настройка"},
      {"/account/email", "Your email", "Ваша почта"},
      {"/recover", "Password recovery", "Восстановление пароля"},
      {"/settings/adblock", "AdBlock", "AdBlock"},
      {"/settings/diagnostics", "Diagnostics", "Диагностика"},
      {"/settings/bypass", "Around the tunnel", "Мимо туннеля"},
      {"/settings/bypass-hosts", "Sites around the tunnel", "Сайты мимо туннеля"},
  };
  for (const Title& title : titles) {
    if (path == QLatin1String(title.path)) return l10n::words(locale_.russian(), title.english, title.russian);
  }
  return {};
}

}  // namespace orvantis::shell
