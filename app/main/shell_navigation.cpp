/*
 * Derives the window's stage from the account's view and resolves locations and titles for QML.
 * Account changes run through one update, which emits only when the stage moves; a later reload
 * keeps the inside stage.
 */
#include "app/main/shell_navigation.h"

#include <QMetaEnum>

#include "app/core/account/account_controller.h"
#include "app/core/l10n/texts.h"
#include "app/main/shell_routes.h"

namespace orvantis::shell {

using l10n::Text;

// The getter casts between the two enums by number, so their values must stay equal.
static_assert(int(ShellNavigation::Stage::Inside) == int(ShellStage::inside));

ShellStage nextStage(ShellStage current, const account::AccountView& view) {
  return view.phase == account::AccountView::Phase::loading ? current : ShellStage::inside;
}

ShellNavigation::ShellNavigation(account::AccountController& account, QObject* parent)
    : QObject(parent), account_(account) {
  connect(&account_, &account::AccountController::changed, this, &ShellNavigation::update);
  // Picks up a view already known before the connection was made, for which no signal would come.
  update();
}

void ShellNavigation::update() {
  const ShellStage next = nextStage(stage_, account_.view());
  if (next == stage_) return;
  stage_ = next;
  emit changed();
}

QString ShellNavigation::pathOf(const QString& location) const {
  const std::optional<Location> found = locate(location);
  return found ? found->path : QString();
}

bool ShellNavigation::opensRegistration(const QString& location) const {
  const std::optional<Location> found = locate(location);
  return found && found->registerMode;
}

QString ShellNavigation::comingTitleKey(const QString& path) const {
  struct Title {
    const char* path;
    Text text;
  };
  static constexpr Title titles[] = {
      {"/setup", Text::setupTitle},
      {"/settings/adblock", Text::adBlockTitle},
      {"/settings/diagnostics", Text::diagnosticsTitle},
      {"/settings/bypass", Text::bypassAppsTitle},
      {"/settings/bypass-hosts", Text::bypassHostsTitle},
  };
  for (const Title& title : titles) {
    // The match is exact, and the enumerator's name is returned instead of its text: "/setup"
    // gives "setupTitle", while "/setup/" gives an empty string.
    if (path == QLatin1String(title.path))
      return QString::fromLatin1(QMetaEnum::fromType<Text>().valueToKey(int(title.text)));
  }
  return {};
}

}  // namespace orvantis::shell
