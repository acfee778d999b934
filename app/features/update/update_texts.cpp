#include "app/features/update/update_texts.h"

#include <cmath>

#include "app/core/l10n/words.h"

namespace orvantis::update_screens {
namespace {

using l10n::words;
using updates::UpdateFailure;
using updates::UpdateStage;

QString percent(double progress) { return QString::number(std::lround(progress * 100)) + QLatin1Char('%'); }

}  // namespace

QString failureText(std::optional<UpdateFailure> failure, bool russian) {
  if (!failure) return words(russian, "Could not update", "Не удалось обновиться");
  switch (*failure) {
    case UpdateFailure::checksum:
      return words(russian, "The downloaded file did not match the expected one. Update cancelled.",
                   "Скачанный файл не совпал с ожидаемым. Обновление отменено.");
    case UpdateFailure::generic:
      return words(russian, "Could not update automatically. Please download the new version from the site.",
                   "Не удалось обновиться автоматически. Скачайте новую версию с сайта.");
    case UpdateFailure::untrusted:
      return words(russian,
                   "The update could not be verified: the signature did not match. Do not install — contact support",
                   "Обновление не подтвердилось: подпись не сошлась. Ставить нельзя — обратитесь в поддержку");
  }
  return words(russian, "Could not update", "Не удалось обновиться");
}

UpdateBannerTexts bannerTexts(const updates::UpdateSnapshot& snapshot, bool russian) {
  UpdateBannerTexts texts;
  if (!snapshot.hasUpdate()) return texts;
  const updates::UpdateInfo& entry = *snapshot.entry;
  texts.visible = true;
  texts.title = words(russian, "Version ", "Версия ") + entry.version;
  texts.notes = entry.notes.value_or(QString());
  switch (snapshot.stage) {
    case UpdateStage::downloading:
      texts.progressKnown = snapshot.progress > 0;
      texts.progress = texts.progressKnown ? words(russian, "Downloading ", "Загрузка ") + percent(snapshot.progress)
                                           : words(russian, "Downloading…", "Загрузка…");
      texts.cancel = words(russian, "Cancel", "Отменить");
      break;
    case UpdateStage::ready:
      texts.progress = words(russian, "Starting the installer…", "Запускаем установку…");
      texts.progressKnown = true;
      break;
    case UpdateStage::failed:
      texts.failure = failureText(snapshot.failure, russian);
      if (snapshot.failure != UpdateFailure::untrusted)
        texts.openSite = words(russian, "Open the site", "Открыть сайт");
      break;
    default:
      texts.mainAction = words(russian, "Update", "Обновить");
      if (!entry.mandatory) texts.notNow = words(russian, "Not now", "Не сейчас");
      break;
  }
  texts.closable =
      !entry.mandatory && snapshot.stage != UpdateStage::checking && snapshot.stage != UpdateStage::downloading;
  return texts;
}

QString updateRowLine(const updates::UpdateSnapshot& snapshot, const QString& runningVersion, bool russian) {
  switch (snapshot.stage) {
    case UpdateStage::idle:
      if (runningVersion.isEmpty()) return words(russian, "check for updates", "проверить обновления");
      return russian ? QStringLiteral("версия ") + runningVersion + QStringLiteral(" — последняя")
                     : QStringLiteral("version ") + runningVersion + QStringLiteral(" — up to date");
    case UpdateStage::checking:
      return words(russian, "checking…", "проверяем…");
    case UpdateStage::available: {
      const QString version = snapshot.entry ? snapshot.entry->version : QString();
      return russian ? QStringLiteral("доступна версия ") + version
                     : QStringLiteral("version ") + version + QStringLiteral(" is available");
    }
    case UpdateStage::downloading:
      return words(russian, "downloading ", "загрузка ") + percent(snapshot.progress);
    case UpdateStage::ready:
      return words(russian, "starting the installer", "установка запускается");
    case UpdateStage::failed:
      return snapshot.failure == UpdateFailure::untrusted ? failureText(UpdateFailure::untrusted, russian)
                                                          : failureText(std::nullopt, russian);
  }
  return {};
}

}  // namespace orvantis::update_screens
