/*
 * Keeps the chosen language in step with the preferences store. A code is normalised and then
 * accepted only as "ru" or "en", both when read at start and when chosen later; otherwise the
 * system language applies. A choice is stored before the signal goes out, so listeners already see
 * the new state.
 */
#include "app/core/l10n/locale_controller.h"

#include <QRegularExpression>

#include "app/core/foundation/preferences_store.h"

namespace orvantis::l10n {
namespace {

std::optional<QString> supported(const QString& code) {
  const QString language = normalisedLanguage(code);
  if (language == u"ru" || language == u"en") return language;
  return std::nullopt;
}

}  // namespace

QString normalisedLanguage(const QString& code) {
  QString language = code.trimmed().toLower();
  // Without a separator indexOf gives -1, and left(-1) keeps the whole string.
  language = language.left(language.indexOf(QRegularExpression(QStringLiteral("[-_]"))));
  // ISO 639's withdrawn codes and those that replaced them.
  static const std::pair<const char*, const char*> replaced[] = {{"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"},
                                                                 {"mo", "ro"}, {"sh", "sr"}, {"tl", "fil"}};
  for (const auto& [old, current] : replaced) {
    if (language == QLatin1String(old)) return QString::fromLatin1(current);
  }
  return language;
}

LocaleController::LocaleController(PreferencesStore& preferences, Language system, QObject* parent)
    : QObject(parent), preferences_(preferences), system_(system) {
  if (const std::optional<QString> stored = preferences_.getString(QLatin1String(kLocaleKey))) {
    chosen_ = supported(*stored);
  }
}

void LocaleController::choose(const std::optional<QString>& code) {
  const std::optional<QString> next = code ? supported(*code) : std::nullopt;
  // Must be read before chosen_ changes, as language() depends on it.
  const Language was = language();
  const bool differs = next != chosen_;
  chosen_ = next;
  if (next) {
    preferences_.setString(QLatin1String(kLocaleKey), *next);
  } else {
    preferences_.remove(QLatin1String(kLocaleKey));
  }
  // Choosing "ru" on a Russian system leaves the language alone but still signals, since chosen()
  // changed.
  if (differs || was != language()) emit changed();
}

}  // namespace orvantis::l10n
