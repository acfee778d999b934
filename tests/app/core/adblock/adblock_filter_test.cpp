// The filter read from pinned lists: each list must be the one pinned, small
// enough and UTF-8; and the lists bundled with the program are within limits.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_filter.h"
#include "app/core/adblock/adblock_hosts_source.h"
#include "app/core/adblock/bundled_lists.h"

namespace orvantis::adblock {
namespace {

using Names = std::vector<std::string>;

// Writes small list files with their true SHA-256 digests and has AdBlockFilter read them, alone
// or together. A good list pairs with one broken in a single way to show that one bad list fails
// the whole read. The last test turns to the lists bundled with the program and to the filter that
// load keeps. The digests must outlive the PinnedList values, which only refer to them.
class PinnedLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  // A list file and its true digest.
  PinnedList Write(const QString& name, const QByteArray& bytes) {
    // The file closes when this method returns, which flushes the bytes before a filter reads
    // them.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // toHex gives lower-case digits, the only form a pin may have: the same digest in upper case
    // is refused below.
    digests.push_back(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString());
    return {file.fileName(), digests.back()};
  }
  QTemporaryDir folder;
  std::list<std::string> digests;  // stable addresses for the views
};

TEST_F(PinnedLists, TheUnionOfListsThatMatchTheirDigests) {
  const PinnedList lists[] = {Write("a", "0.0.0.0 b.example a.example\n"), Write("b", "::1 c.example b.example\n")};
  // "b.example" stands in both lists but comes out once, and the names are sorted whatever their
  // order in the files.
  EXPECT_EQ(AdBlockFilter::read(lists).names(), (Names{"a.example", "b.example", "c.example"}));
}

TEST_F(PinnedLists, AnyBadListMakesTheFilterUnavailable) {
  const PinnedList good = Write("good", "0.0.0.0 a.example\n");
  const PinnedList tampered{good.path, "0000000000000000000000000000000000000000000000000000000000000000"};
  std::string upperDigest(good.sha256);
  std::transform(upperDigest.begin(), upperDigest.end(), upperDigest.begin(), ::toupper);
  // Replacing 18 bytes by the 18 of the hosts line keeps the size at one past the limit. The file
  // still holds a valid name, so its size is all that is wrong.
  QByteArray large(kAdBlockListByteLimit + 1, ' ');
  large.replace(0, 18, "0.0.0.0 a.example\n");
  const struct {
    const char* what;
    PinnedList bad;
  } rows[] = {
      {"a digest that differs", tampered},
      {"a digest in upper case", {good.path, upperDigest}},
      {"one byte past the size limit", Write("large", large)},
      {"not UTF-8", Write("latin1", "0.0.0.0 a.example # caf\xe9\n")},
      {"no names", Write("empty", "# nothing\n")},
      {"missing", {folder.filePath("absent"), good.sha256}},
  };
  for (const auto& row : rows) {
    // The bad list comes second, so a read that kept the names of the good one would show up as a
    // failure here.
    const PinnedList lists[] = {good, row.bad};
    try {
      AdBlockFilter::read(lists);
      ADD_FAILURE() << "read: " << row.what;
    } catch (const AdBlockUnavailable& error) {
      EXPECT_STREQ(error.what(), "AdBlock settings or bundled filter unavailable") << row.what;
    }
  }
}

TEST(BundledLists, EachIsPinnedWithinTheLimitsAndTheFilterIsKeptOnceLoaded) {
  std::size_t largest = 0;
  for (const PinnedList& list : bundledAdBlockLists()) {
    // Read one at a time, since the entry count is checked for each list and not for their union.
    const PinnedList one[] = {list};
    const std::size_t names = AdBlockFilter::read(one).names().size();
    EXPECT_LE(names, kAdBlockEntryLimit) << list.path.toStdString();
    EXPECT_GT(names, 500u) << list.path.toStdString();
    QFile file(list.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_LT(file.size(), kAdBlockListByteLimit);
    largest = std::max(largest, names);
  }
  const AdBlockFilter& filter = AdBlockFilter::load();
  // More names than the largest list has alone means that at least two lists contributed.
  EXPECT_GT(filter.names().size(), largest);
  EXPECT_TRUE(std::binary_search(filter.names().begin(), filter.names().end(), "adnxs.com"));
  // The same address shows that the second call returns the kept filter and does not build
  // another.
  EXPECT_EQ(&AdBlockFilter::load(), &filter);
}

}  // namespace
}  // namespace orvantis::adblock
