// Path stability: the stored and fetched forms, which source counts, and the
// book that keeps the local counts.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/core/foundation/preferences_store.h"
#include "app/core/probes/stability.h"
#include "app/core/probes/stability_book.h"

namespace orvantis::probes {
namespace {

// Covers the chain from text to decision: decodeLocal and parseRemoteStability turn text into a
// StabilityMap, StabilityView picks between a local and a remote map, and StabilityBook changes
// the local map and stores it. Every map is keyed by pathKey, and kA and kB are the two paths most
// tests share. The book tests compare the counts in memory with stored(), which decodes what the
// book wrote to the preferences.
const QString kA = pathKey(QStringLiteral("Amsterdam"), QStringLiteral("VLESS"));
const QString kB = pathKey(QStringLiteral("Berlin"), QStringLiteral("VLESS"));

// The separator keeps different pairs apart: without it, "ab" with "c" and "a" with "bc" would
// share one key.
TEST(PathKey, JoinsNodeAndProtocolWithANul) {
  EXPECT_EQ(kA, QStringLiteral("Amsterdam") + QChar(u'\0') + QStringLiteral("VLESS"));
  // 9 + 1 + 5: the NUL counts as a character, so a key has to be handled by length and not as a C
  // string.
  EXPECT_EQ(kA.size(), 15);
}

TEST(LocalStability, ReadsWhatItWrites) {
  const StabilityMap map{{kA, {3, 1, 0}}, {kB, {0, 0, 2}}};
  EXPECT_EQ(decodeLocal(encodeLocal(map)), map);
}

TEST(LocalStability, AnythingMalformedReadsAsEmpty) {
  struct Case {
    const char* text;
    std::size_t entries;
  };
  // One bad entry rejects the whole map: the valid "a" beside "b": 7 is lost too. Strings,
  // fractions, negative numbers and 99999999999, which exceeds 32 bits, are not accepted as
  // counts.
  const Case cases[] = {
      {R"({"a\u0000V": {"s": 3, "t": 1, "d": 0}})", 1},
      {R"({"a\u0000V": {"s": 3}})", 1},  // absent counts are 0
      {R"({})", 0},
      {"", 0},
      {"not json", 0},
      {R"([{"s": 1}])", 0},
      {R"({"a": {"s": 1}, "b": 7})", 0},
      {R"({"a": {"s": "1"}})", 0},
      {R"({"a": {"s": 1.5}})", 0},
      {R"({"a": {"s": -1}})", 0},
      {R"({"a": {"s": 99999999999}})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeLocal(c.text).size(), c.entries) << c.text;
}

TEST(RemoteStability, ListOrPathsObjectStoppingAtTheFirstMalformedElement) {
  struct Case {
    std::string text;
    StabilityMap expected;
  };
  const std::string berlin = R"({"node": "Berlin", "protocol": "VLESS", "drops": 2})";
  const std::string amsterdam = R"({"node": "Amsterdam", "protocol": "VLESS", "sessions": 3, "stalls": 1})";
  // Unlike the local form, what was read before the bad element is kept. Amsterdam, a bad element,
  // then Berlin gives Amsterdam alone, although Berlin is well formed.
  const Case cases[] = {
      {"[]", {}},
      {"garbage", {}},
      {R"({"other": []})", {}},
      {R"({"paths": 5})", {}},
      {std::string("[") + amsterdam + "," + berlin + "]", {{kA, {3, 1, 0}}, {kB, {0, 0, 2}}}},
      {std::string(R"({"paths": [)") + berlin + "]}", {{kB, {0, 0, 2}}}},
      {std::string("[") + amsterdam + R"(, {"node": 1, "protocol": "x"}, )" + berlin + "]",
       {{kA, {3, 1, 0}}}},
      {std::string("[") + amsterdam + R"(, "text", )" + berlin + "]", {{kA, {3, 1, 0}}}},
      {std::string("[") + amsterdam + R"(, {"node": "B", "protocol": "x", "stalls": "9"}])",
       {{kA, {3, 1, 0}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseRemoteStability(c.text), c.expected) << c.text;
}

TEST(StabilityView, LocalCountsOnlyOnceTheyRestOnMoreThanTwoSessions) {
  struct Case {
    std::optional<PathStability> local;
    std::optional<PathStability> remote;
    std::optional<PathStability> expected;
  };
  const PathStability remote{40, 4, 1};
  // Three local sessions beat forty remote ones. Two local sessions give way to the remote counts,
  // but still serve when the remote entry is missing or all zeros. If neither side has counts,
  // there is no answer.
  const Case cases[] = {
      {PathStability{3, 0, 0}, remote, PathStability{3, 0, 0}},
      {PathStability{2, 5, 0}, remote, remote},
      {PathStability{2, 5, 0}, PathStability{}, PathStability{2, 5, 0}},
      {PathStability{2, 5, 0}, std::nullopt, PathStability{2, 5, 0}},
      {std::nullopt, remote, remote},
      {PathStability{}, PathStability{}, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // An empty optional leaves the path out of its map, so a missing entry is tested separately
    // from an entry of zeros.
    StabilityMap local, fetched;
    if (c.local) local[kA] = *c.local;
    if (c.remote) fetched[kA] = *c.remote;
    EXPECT_EQ(StabilityView(local, fetched).forPath(kA), c.expected);
  }
}

class StabilityBookTest : public ::testing::Test {
 protected:
  // Declared before preferences, whose initializer needs the folder's path. Destruction runs in
  // reverse, so the store is gone before the folder is removed.
  QTemporaryDir folder;
  PreferencesStore preferences{folder.filePath(QStringLiteral("preferences.json"))};

  // A missing preference becomes empty text, which decodeLocal reads as an empty map.
  StabilityMap stored() const {
    return decodeLocal(preferences.getString(StabilityBook::kPreferenceKey).value_or(QString()).toStdString());
  }
};

TEST_F(StabilityBookTest, AddsUpEveryChangeAndWritesItThrough) {
  StabilityBook book(preferences);
  book.setCatalogue({kA, kB});
  // Callers interleave freely: none of their counts may be lost.
  for (int i = 0; i < 20; ++i) {
    book.add(QStringLiteral("Amsterdam"), QStringLiteral("VLESS"), {.sessions = 1});
    book.add(QStringLiteral("Amsterdam"), QStringLiteral("VLESS"), {.stalls = 1});
    book.add(QStringLiteral("Berlin"), QStringLiteral("VLESS"), {.drops = 1});
  }
  // A change of all zeros leaves Berlin's counts as they were.
  book.add(QStringLiteral("Berlin"), QStringLiteral("VLESS"), {});
  const StabilityMap expected{{kA, {20, 20, 0}}, {kB, {0, 0, 20}}};
  EXPECT_EQ(book.local(), expected);
  EXPECT_EQ(stored(), expected);
  // A new book reads the same counts back.
  EXPECT_EQ(StabilityBook(preferences).local(), expected);
}

TEST_F(StabilityBookTest, KeepsOnlyPathsOfTheCurrentCatalogue) {
  // Has to be stored before the book is built, since the test expects both paths there right after
  // construction.
  preferences.setString(StabilityBook::kPreferenceKey,
                        QString::fromStdString(encodeLocal({{kA, {5, 1, 0}}, {kB, {7, 0, 0}}})));
  StabilityBook book(preferences);
  EXPECT_EQ(book.local().size(), 2u);  // nothing is dropped before the catalogue is known
  // Setting the catalogue drops kA at once and writes the smaller map back, without waiting for
  // the next add().
  book.setCatalogue({kB});
  EXPECT_EQ(book.local(), (StabilityMap{{kB, {7, 0, 0}}}));
  EXPECT_EQ(stored(), book.local());
  // Amsterdam is no longer in the catalogue, so its count is ignored and does not bring the path
  // back.
  book.add(QStringLiteral("Amsterdam"), QStringLiteral("VLESS"), {.sessions = 1});
  EXPECT_EQ(book.local(), (StabilityMap{{kB, {7, 0, 0}}}));
}

TEST_F(StabilityBookTest, HoldsAtMostFiveHundredPaths) {
  std::vector<QString> catalogue;
  StabilityMap almostFull;
  for (int i = 0; i < 600; ++i) catalogue.push_back(pathKey(QString::number(i), QStringLiteral("VLESS")));
  // 499 entries leave exactly one free place below the limit.
  for (int i = 0; i < 499; ++i) almostFull[catalogue[i]] = {1, 0, 0};
  preferences.setString(StabilityBook::kPreferenceKey, QString::fromStdString(encodeLocal(almostFull)));

  StabilityBook book(preferences);
  // No catalogue is set yet, so the limit alone decides: 499 takes the last place, 500 is turned
  // away, and 0 is already known and rises from 1 to 2.
  book.add(QStringLiteral("499"), QStringLiteral("VLESS"), {.sessions = 1});
  book.add(QStringLiteral("500"), QStringLiteral("VLESS"), {.sessions = 1});
  book.add(QStringLiteral("0"), QStringLiteral("VLESS"), {.sessions = 1});
  EXPECT_EQ(book.local().size(), StabilityBook::kMaxPaths);
  EXPECT_TRUE(book.local().contains(catalogue[499]));
  EXPECT_FALSE(book.local().contains(catalogue[500]));
  EXPECT_EQ(book.local().at(catalogue[0]).sessions, 2);  // known paths still count

  // A catalogue of 600: its first 500 paths are kept.
  book.setCatalogue(catalogue);
  // Path 599 is in the catalogue but beyond its first 500, so its count is not taken.
  book.add(QStringLiteral("599"), QStringLiteral("VLESS"), {.sessions = 1});
  EXPECT_EQ(book.local().size(), StabilityBook::kMaxPaths);
  EXPECT_FALSE(book.local().contains(catalogue[599]));
  EXPECT_EQ(stored().size(), StabilityBook::kMaxPaths);
}

}  // namespace
}  // namespace orvantis::probes
