#pragma once
// The interface language: the person's choice ("orvantis.locale", "ru" or
// "en"), else the system's. Every screen controller reads `russian()` when it
// words its texts and words them again on `changed`, so a switch reaches
// every screen at once.

#include <QObject>
#include <QString>

#include <optional>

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
  // `systemRussian`: the system's language is Russian. `preferences`
  // outlives the controller.
  LocaleController(PreferencesStore& preferences, bool systemRussian, QObject* parent = nullptr);

  // "ru" or "en"; none follows the system.
  const std::optional<QString>& chosen() const { return chosen_; }
  bool russian() const { return chosen_ ? *chosen_ == u"ru" : systemRussian_; }

  // A supported code (after normalisation) is stored; none, or anything
  // else, follows the system and removes the stored one.
  void choose(const std::optional<QString>& code);

 signals:
  void changed();

 private:
  PreferencesStore& preferences_;
  bool systemRussian_;
  std::optional<QString> chosen_;
};

}  // namespace orvantis::l10n
