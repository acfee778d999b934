// What the update banner and the settings' update row say in each state, in
// both languages, and which actions the banner offers.

#include <gtest/gtest.h>

#include "app/features/update/update_texts.h"
#include "tests/support/languages.h"

namespace orvantis::update_screens {
namespace {

using updates::UpdateFailure;
using updates::UpdateSnapshot;
using updates::UpdateStage;

// The default is an optional update. The version and notes reappear in the expected texts below,
// while the build number and url appear in none of them.
updates::UpdateInfo entry(bool mandatory = false) {
  return {.version = QStringLiteral("1.4.0"),
          .build = 14,
          .url = QStringLiteral("https://orvantis.example/dl/orvantis_1.4.0_amd64.deb"),
          .notes = QStringLiteral("Faster connects"),
          .mandatory = mandatory};
}

// Builds the banner texts for each row's snapshot and compares them field by field. An empty
// string in a row means that the text or button must be absent in that stage, so a stage that
// gains an extra action fails here as surely as one that loses its own.
TEST(UpdateBannerTextsTest, EachStageShowsItsWordsAndActions) {
  struct Case {
    const char* what;
    UpdateSnapshot snapshot;
    bool russian;
    // The rows fill these fields by position, and seven QStrings in a row look alike to the
    // compiler: reordering them here without reordering every row still compiles and compares the
    // wrong texts.
    QString title;
    QString progress;
    QString failure;
    QString mainAction;
    QString notNow;
    QString cancel;
    QString openSite;
    bool closable;
  };
  // Closing is refused in two cases: a mandatory offer, which also loses "Not now", and a running
  // download, which offers "Cancel" instead. A download without a fraction shows no percentage,
  // while 0.426 is rounded to 43%, not cut to 42%. At the ready stage the fraction 1 gives the
  // installer text rather than 100%. Of the failures, only untrusted has no "Open the site"
  // button.
  const Case cases[] = {
      {"on offer",
       {UpdateStage::available, entry()},
       false,
       "Version 1.4.0",
       "",
       "",
       "Update",
       "Not now",
       "",
       "",
       true},
      {"on offer, Russian",
       {UpdateStage::available, entry()},
       true,
       "Версия 1.4.0",
       "",
       "",
       "Обновить",
       "Не сейчас",
       "",
       "",
       true},
      {"mandatory", {UpdateStage::available, entry(true)}, false, "Version 1.4.0", "", "", "Update", "", "", "", false},
      {"download starting",
       {UpdateStage::downloading, entry()},
       false,
       "Version 1.4.0",
       "Downloading…",
       "",
       "",
       "",
       "Cancel",
       "",
       false},
      {"download under way",
       {UpdateStage::downloading, entry(), 0.426},
       true,
       "Версия 1.4.0",
       "Загрузка 43%",
       "",
       "",
       "",
       "Отменить",
       "",
       false},
      {"installer starting",
       {UpdateStage::ready, entry(), 1},
       false,
       "Version 1.4.0",
       "Starting the installer…",
       "",
       "",
       "",
       "",
       "",
       true},
      {"checksum",
       {UpdateStage::failed, entry(), 0, UpdateFailure::checksum},
       false,
       "Version 1.4.0",
       "",
       "The downloaded file did not match the expected one. Update cancelled.",
       "",
       "",
       "",
       "Open the site",
       true},
      {"generic, Russian",
       {UpdateStage::failed, entry(), 0, UpdateFailure::generic},
       true,
       "Версия 1.4.0",
       "",
       "Не удалось обновиться автоматически. Скачайте новую версию с сайта.",
       "",
       "",
       "",
       "Открыть сайт",
       true},
      {"untrusted offers no site",
       {UpdateStage::failed, entry(), 0, UpdateFailure::untrusted},
       false,
       "Version 1.4.0",
       "",
       "The update could not be verified: the signature did not match. Do not install — contact support",
       "",
       "",
       "",
       "",
       true},
  };
  for (const Case& testCase : cases) {
    // The rows share one set of checks, so the trace is what tells which row failed.
    SCOPED_TRACE(testCase.what);
    const UpdateBannerTexts texts = bannerTexts(testCase.snapshot, textsIn(testCase.russian));
    EXPECT_TRUE(texts.visible);
    EXPECT_EQ(texts.title, testCase.title);
    // The notes are the same in every row, failures included and in both languages: they come from
    // the offer and are not translated.
    EXPECT_EQ(texts.notes, QStringLiteral("Faster connects"));
    EXPECT_EQ(texts.progress, testCase.progress);
    EXPECT_EQ(texts.failure, testCase.failure);
    EXPECT_EQ(texts.mainAction, testCase.mainAction);
    EXPECT_EQ(texts.notNow, testCase.notNow);
    EXPECT_EQ(texts.cancel, testCase.cancel);
    EXPECT_EQ(texts.openSite, testCase.openSite);
    EXPECT_EQ(texts.closable, testCase.closable);
  }
}

// The banner needs an offer to describe, so even a failure stays hidden when its snapshot carries
// none. The settings row still shows that last case, as the next test checks.
TEST(UpdateBannerTextsTest, NothingShowsWithoutAnOffer) {
  EXPECT_FALSE(bannerTexts({}, en).visible);
  EXPECT_FALSE(bannerTexts({UpdateStage::checking}, en).visible);
  EXPECT_FALSE(bannerTexts({UpdateStage::failed, std::nullopt, 0, UpdateFailure::untrusted}, en).visible);
}

TEST(UpdateRowTextsTest, TheRowSaysWhereTheCheckStands) {
  struct Case {
    UpdateSnapshot snapshot;
    QString runningVersion;
    QString english;
    QString russian;
  };
  // An idle snapshot reads "check for updates" while the running version is empty, and "up to
  // date" once it is known. A checksum failure is cut to "Could not update", but an untrusted one
  // keeps its full warning, even without an offer.
  const Case cases[] = {
      {{}, "", "check for updates", "проверить обновления"},
      {{}, "1.3.0", "version 1.3.0 — up to date", "версия 1.3.0 — последняя"},
      {{UpdateStage::checking}, "1.3.0", "checking…", "проверяем…"},
      {{UpdateStage::available, entry()}, "1.3.0", "version 1.4.0 is available", "доступна версия 1.4.0"},
      {{UpdateStage::downloading, entry(), 0.5}, "1.3.0", "downloading 50%", "загрузка 50%"},
      {{UpdateStage::ready, entry(), 1}, "1.3.0", "starting the installer", "установка запускается"},
      {{UpdateStage::failed, entry(), 0, UpdateFailure::checksum},
       "1.3.0",
       "Could not update",
       "Не удалось обновиться"},
      {{UpdateStage::failed, std::nullopt, 0, UpdateFailure::untrusted},
       "1.3.0",
       "The update could not be verified: the signature did not match. Do not install — contact support",
       "Обновление не подтвердилось: подпись не сошлась. Ставить нельзя — обратитесь в поддержку"},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(updateRowLine(testCase.snapshot, testCase.runningVersion, en), testCase.english);
    EXPECT_EQ(updateRowLine(testCase.snapshot, testCase.runningVersion, ru), testCase.russian);
  }
}

}  // namespace
}  // namespace orvantis::update_screens
