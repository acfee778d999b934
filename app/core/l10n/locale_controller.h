#pragma once
// The interface language: the person's choice ("orvantis.locale", "ru" or
// "en"), else the system's. Every screen controller words its texts with
// `texts()` and words them again on `changed`, so a switch reaches every
// screen at once.

#include <QObject>
#include <QString>

#include <optional>

#include "app/core/l10n/texts.h"

namespace orvantis {
class PreferencesStore;
}

namespace orvantis::l10n {

inline constexpr char kLocaleKey[] = "orvantis.locale";

// Lower case, the language subtag only ("ru_RU" → "ru"), deprecated codes
// replaced by their current ones ("iw" → "he").
QString normalisedLanguage(const QString& code);

class LocaleController : public QObject {
  Q_OBJECT

 public:
  // `system`: the system's language as far as the interface goes.
  // `preferences` outlives the controller.
  LocaleController(PreferencesStore& preferences, Language system, QObject* parent = nullptr);

  // "ru" or "en"; none follows the system.
  const std::optional<QString>& chosen() const { return chosen_; }
  Language language() const {
    if (!chosen_) return system_;
    return *chosen_ == u"ru" ? Language::russian : Language::english;
  }
  const L& texts() const { return L::of(language()); }

  // A supported code (after normalisation) is stored; none, or anything
  // else, follows the system and removes the stored one.
  void choose(const std::optional<QString>& code);

 signals:
  void changed();

 private:
  PreferencesStore& preferences_;
  Language system_;
  std::optional<QString> chosen_;
};

}  // namespace orvantis::l10n
