// The update check against the local service over HTTPS: only a manifest
// signed by one of the build's keys, with a sequence that has not gone back,
// is believed; what it offers depends on the running build, the skipped and
// the dismissed build; the site's host goes first and the CDN stands in.

#include <gtest/gtest.h>

#include "tests/app/core/updates/update_fixture.h"

namespace orvantis::testing {
namespace {

using updates::UpdateFailure;
using updates::UpdateStage;
using Json = nlohmann::ordered_json;

// An empty result means the key was never stored, which the tests tell apart from a stored number.
std::optional<qint64> stored(PreferencesStore& preferences, const char* key) {
  return preferences.getInt(QLatin1String(key));
}

class UpdateCheckTest : public UpdateTest {};

TEST_F(UpdateCheckTest, AStartUpCheckOffersANewerBuildAndRemembersTheManifest) {
  auto& updates = start();
  // The fixture has already published the baseline manifest, and start() returns only once the
  // start-up check has ended, so the snapshot can be read at once.
  ASSERT_EQ(updates.snapshot().stage, UpdateStage::available);
  ASSERT_TRUE(updates.snapshot().entry);
  EXPECT_EQ(updates.snapshot().entry->version, QStringLiteral("0.3.0"));
  EXPECT_EQ(updates.snapshot().entry->sha256, packageSha256());
  EXPECT_TRUE(updates.snapshot().entry->url.endsWith(QLatin1String(kPackagePath)));
  EXPECT_EQ(stored(*preferences_, updates::kSequenceKey), 3);
  // Equality is exact because the controller reads the fixture's clock, which moves only when a
  // test changes it.
  EXPECT_EQ(stored(*preferences_, updates::kLastCheckKey), now_);
}

TEST_F(UpdateCheckTest, WhatAManifestOffersDependsOnItsSignatureSequenceAndBuilds) {
  struct Case {
    const char* what;
    // The merge replaces whole top-level values. A case that alters one field of an entry
    // therefore supplies the complete entry, as the two built below do.
    Json change;  // merged into the baseline update
    std::optional<qint64> storedSequence;
    std::optional<qint64> skipped;
    const char* runningBuild;
    UpdateStage stage;
    std::optional<UpdateFailure> failure;
    std::optional<qint64> sequenceAfter;  // none: never stored
  };
  Json mandatory = baselineUpdate()["linux"];
  mandatory["mandatory"] = true;
  Json badOtherEntry = baselineUpdate()["windows"];
  // An .apk path in the windows entry. The linux entry stays valid, yet the whole manifest has to
  // be refused.
  badOtherEntry["path"] = "/dl/orvantis-0.3.0.apk";
  // Sequences may repeat but not fall: with 5 stored, a manifest with 4 fails and one with 5 is
  // accepted. A refused manifest leaves the stored sequence as it was, while one that offers
  // nothing still records its own.
  const Case cases[] = {
      {"signed with the rescue key", {{"key_id", "rescue"}}, {}, {}, "1", UpdateStage::available, {}, 3},
      {"signed with a key the build does not know",
       {{"sign_with", "foreign"}},
       {},
       {},
       "1",
       UpdateStage::failed,
       UpdateFailure::untrusted,
       {}},
      {"named by one key, signed by the other",
       {{"key_id", "rescue"}, {"sign_with", "primary"}},
       {},
       {},
       "1",
       UpdateStage::failed,
       UpdateFailure::untrusted,
       {}},
      {"older than the newest accepted",
       {{"sequence", 4}},
       5,
       {},
       "1",
       UpdateStage::failed,
       UpdateFailure::untrusted,
       5},
      {"as old as the newest accepted", {{"sequence", 5}}, 5, {}, "1", UpdateStage::available, {}, 5},
      {"not newer than the running build", {}, {}, {}, "3", UpdateStage::idle, {}, 3},
      {"a running build that is not a number", {}, {}, {}, "dev", UpdateStage::available, {}, 3},
      {"nothing for this system", {{"linux", nullptr}}, {}, {}, "1", UpdateStage::idle, {}, 3},
      {"an invalid entry for another system",
       {{"windows", badOtherEntry}},
       {},
       {},
       "1",
       UpdateStage::failed,
       UpdateFailure::untrusted,
       {}},
      {"the skipped build", {}, {}, 3, "1", UpdateStage::idle, {}, 3},
      {"a mandatory build, skipped", {{"linux", mandatory}}, {}, 3, "1", UpdateStage::available, {}, 3},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // Called by hand so that each case gets empty preferences and a reset service; otherwise the
    // sequence accepted in one case would decide the next.
    SetUp();
    Json update = baselineUpdate();
    // An empty pair of braces in the table makes a null value, not an empty object, so cases
    // without a change are left out of the merge.
    if (testCase.change.is_object()) update.update(testCase.change);
    // Null in the table stands for removal: the published manifest then has no linux entry at all.
    if (update["linux"].is_null()) update.erase("linux");
    publish(update);
    // Both values must be in place before start(), which runs the check that reads them.
    if (testCase.storedSequence) preferences_->setInt(QLatin1String(updates::kSequenceKey), *testCase.storedSequence);
    if (testCase.skipped) preferences_->setInt(QLatin1String(updates::kSkippedKey), *testCase.skipped);

    auto& updates = start(QString::fromLatin1(testCase.runningBuild));
    EXPECT_EQ(updates.snapshot().stage, testCase.stage);
    EXPECT_EQ(updates.snapshot().failure, testCase.failure);
    EXPECT_EQ(stored(*preferences_, updates::kSequenceKey), testCase.sequenceAfter);
    // Only a check that ended without failure records its time, whether or not it offered
    // something.
    EXPECT_EQ(stored(*preferences_, updates::kLastCheckKey).has_value(), testCase.stage != UpdateStage::failed);
    EXPECT_EQ(stored(*preferences_, updates::kSkippedKey), testCase.skipped);
    TearDown();
  }
}

TEST_F(UpdateCheckTest, AReplayedOlderManifestIsRefusedAfterANewerOneWasAccepted) {
  Json newer = baselineUpdate();
  newer["sequence"] = 7;
  publish(newer);
  auto& updates = start();
  ASSERT_EQ(updates.snapshot().stage, UpdateStage::available);

  publish(baselineUpdate());  // sequence 3, validly signed back then
  // Forced, because the clock has not moved since the start-up check and an ordinary one would
  // wait for the hour.
  run(updates.check(true));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::failed);
  EXPECT_EQ(updates.snapshot().failure, UpdateFailure::untrusted);
  // The refused manifest must not pull the stored sequence back from 7 to 3.
  EXPECT_EQ(stored(*preferences_, updates::kSequenceKey), 7);
}

TEST_F(UpdateCheckTest, ASkippedOrDismissedBuildReturnsOnlyWithAForcedCheck) {
  auto& updates = start();
  updates.skip();
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::idle);
  EXPECT_EQ(stored(*preferences_, updates::kSkippedKey), 3);
  run(updates.check(false, true));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::idle);
  // The forced check offers the build although its number is still stored as skipped.
  run(updates.check(true));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::available);

  // Clears the stored skip first, so that the idle state below can only be due to the dismissal.
  preferences_->remove(QLatin1String(updates::kSkippedKey));
  updates.dismiss();
  run(updates.check(false, true));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::idle) << "dismissed for this run";
  run(updates.check(true));
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::available);
}

TEST_F(UpdateCheckTest, BothHostsUnreachableLeaveTheStateIdleAndStoreNothing) {
  setFaults(R"([{"host": "primary", "refuse": true}, {"host": "cdn", "refuse": true}])");
  auto& updates = start();
  // Equal to a default snapshot, so being offline shows no failure to the person, unlike a
  // manifest that is not believed.
  EXPECT_EQ(updates.snapshot(), updates::UpdateSnapshot{});
  EXPECT_FALSE(stored(*preferences_, updates::kSequenceKey));
  EXPECT_FALSE(stored(*preferences_, updates::kLastCheckKey));
}

TEST_F(UpdateCheckTest, GarbageFromTheSiteWithTheCdnDownIsUntrusted) {
  // Here the site does answer, with status 200, but not with a manifest. That counts as a failure,
  // where silence from both hosts does not.
  setFaults(R"([{"host": "primary", "route": "/updates.json", "status": 200, "body": "<html>hello</html>"},
                {"host": "cdn", "refuse": true}])");
  auto& updates = start();
  EXPECT_EQ(updates.snapshot().stage, UpdateStage::failed);
  EXPECT_EQ(updates.snapshot().failure, UpdateFailure::untrusted);
  EXPECT_FALSE(stored(*preferences_, updates::kLastCheckKey));
}

TEST_F(UpdateCheckTest, TheCdnStandsInAndTheDownloadPageFollowsIt) {
  struct Case {
    const char* what;
    std::string primaryFault;
  };
  // Each fault is a fragment of JSON spliced into the request below. The last body is 70 * 1024 =
  // 71680 spaces, above the limit of 65536, and its closing quote is added separately.
  const Case cases[] = {
      {"a server error", R"("status": 500, "body": "{}")"},
      {"a redirect", R"("status": 302, "location": "https://example.com/updates.json")"},
      {"a body over 64 KiB", R"("status": 200, "body": ")" + std::string(70 * 1024, ' ') + "\""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    SetUp();
    setFaults(R"([{"host": "primary", "route": "/updates.json", )" + testCase.primaryFault + "}]");
    auto& updates = start();
    EXPECT_EQ(updates.snapshot().stage, UpdateStage::available);
    EXPECT_EQ(count("cdn GET /updates.json"), 1);
    // SetUp does not clear the recorded links, so those of the previous round would still be in
    // the list.
    opened_.clear();
    updates.openDownloadPage();
    EXPECT_EQ(opened_, QStringList{QStringLiteral("https://") + hosts().cdn + QStringLiteral("/download")});
    TearDown();
  }
}

TEST_F(UpdateCheckTest, AnHourlyCheckWaitsForTheHourUnlessTheLastCheckLiesAhead) {
  auto& updates = start();
  updates.dismiss();
  ASSERT_EQ(count("primary GET /updates.json"), 1);

  // One second short of an hour, so no request goes out. The two seconds added next bring the
  // distance to 3,601,000 ms, one second past it.
  now_ += 3'599'000;
  run(updates.check());
  EXPECT_EQ(count("primary GET /updates.json"), 1) << "within the hour";
  now_ += 2'000;
  run(updates.check());
  EXPECT_EQ(count("primary GET /updates.json"), 2) << "after the hour";

  // A last check a day ahead (a clock set back) would hold every check off.
  preferences_->setInt(QLatin1String(updates::kLastCheckKey), now_ + 86'400'000);
  run(updates.check());
  EXPECT_EQ(count("primary GET /updates.json"), 3);
  // The check replaces the time that lay ahead with the current one, so the hourly rhythm works
  // again from here.
  EXPECT_EQ(stored(*preferences_, updates::kLastCheckKey), now_);

  opened_.clear();
  updates.openDownloadPage();
  // The last manifest came from the primary host, so the page opens on the site's own domain and
  // not on the CDN.
  EXPECT_EQ(opened_, QStringList{QStringLiteral("https://") + hosts().siteDomain + QStringLiteral("/download")});
}

}  // namespace
}  // namespace orvantis::testing
