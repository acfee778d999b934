// The catalogue made of the system's rows and the stored paths: keys, what
// replaces what, stored programs the system lacks, and the order.

#include <gtest/gtest.h>

#include <QSet>

#include "app/core/bypass/installed_programs.h"

namespace orvantis::bypass {

void PrintTo(const CatalogueEntry& e, std::ostream* out) {
  *out << "{" << e.id.toStdString() << ", " << e.name.toStdString() << ", icon " << e.icon.size() << ", "
       << (e.exists ? "exists" : "missing") << ", " << e.source.toStdString() << "}";
}

namespace {

const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\nicon", 12);

TEST(CatalogueFromRows, MergesRowsAndStoredPaths) {
  const QString atlas = QStringLiteral("C:\\Games\\Atlas\\atlas.exe");
  const struct {
    const char* name;
    QList<ProgramRow> rows;
    QStringList stored;
    QList<CatalogueEntry> expected;
  } cases[] = {
      {"a stored path the system reports in another case appears once, as the system names it",
       {{atlas, QStringLiteral("Atlas"), kPng, std::nullopt, QStringLiteral("installed")}},
       {QStringLiteral("c:\\games\\atlas\\ATLAS.EXE")},
       {{atlas, QStringLiteral("Atlas"), kPng, true, QStringLiteral("installed")}}},
      {"two rows without a path and one name in two cases are one entry",
       {{{}, QStringLiteral("Notes"), {}, true, QStringLiteral("installed")},
        {{}, QStringLiteral(" NOTES "), {}, true, QStringLiteral("installed")}},
       {},
       {{{}, QStringLiteral("NOTES"), {}, true, QStringLiteral("installed")}}},
      {"a later row of the same path replaces the earlier",
       {{atlas, QStringLiteral("Atlas"), {}, true, QStringLiteral("installed")},
        {atlas.toUpper(), QStringLiteral("atlas.exe"), {}, false, QStringLiteral("running")}},
       {},
       {{atlas.toUpper(), QStringLiteral("atlas.exe"), {}, false, QStringLiteral("running")}}},
      {"rows with neither path nor name are skipped; one without a name takes its file's",
       {{{}, QStringLiteral("  "), {}, true, {}}, {QStringLiteral("D:/Tools/tool.exe"), {}, {}, std::nullopt, {}}},
       {},
       {{QStringLiteral("D:/Tools/tool.exe"), QStringLiteral("tool.exe"), {}, true, {}}}},
      {"stored paths the system lacks: their last part, no icon, whether the file is there",
       {},
       {QStringLiteral("C:\\Kept\\kept.exe"), QStringLiteral("/opt/gone/gone"), QString()},
       {{QStringLiteral("/opt/gone/gone"), QStringLiteral("gone"), {}, false, {}},
        {QStringLiteral("C:\\Kept\\kept.exe"), QStringLiteral("kept.exe"), {}, true, {}}}},
      {"sorted by the lower-case name",
       {{QStringLiteral("C:\\b.exe"), QStringLiteral("beta"), {}, true, {}},
        {{}, QStringLiteral("Gamma"), {}, true, {}},
        {QStringLiteral("C:\\a.exe"), QStringLiteral("Alpha"), {}, true, {}}},
       {},
       {{QStringLiteral("C:\\a.exe"), QStringLiteral("Alpha"), {}, true, {}},
        {QStringLiteral("C:\\b.exe"), QStringLiteral("beta"), {}, true, {}},
        {{}, QStringLiteral("Gamma"), {}, true, {}}}},
  };
  const QSet<QString> existing{QStringLiteral("C:\\Kept\\kept.exe")};
  for (const auto& c : cases) {
    EXPECT_EQ(catalogueFromRows(c.rows, c.stored, [&](const QString& path) { return existing.contains(path); }),
              c.expected)
        << c.name;
  }
}

TEST(CatalogueFromRows, OnlyEntriesWithAPathCanBePicked) {
  const QList<CatalogueEntry> entries =
      catalogueFromRows({{{}, QStringLiteral("Notes"), {}, true, {}},
                         {{}, QStringLiteral("notes"), {}, true, {}},
                         {QStringLiteral("C:\\z.exe"), QStringLiteral("Zed"), {}, true, {}}},
                        {}, [](const QString&) { return true; });
  ASSERT_EQ(entries.size(), 2);
  EXPECT_FALSE(entries[0].pickable());  // "notes": the two rows without a path collapsed
  EXPECT_EQ(entries[0].name, QStringLiteral("notes"));
  EXPECT_TRUE(entries[1].pickable());
}

}  // namespace
}  // namespace orvantis::bypass
