// The servers screen's list: groups, the selection, the delay marks and the
// fastest server of each group; and its model, which updates rows in place.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/catalogue/server_option.h"
#include "app/features/servers/server_group_model.h"
#include "app/features/servers/server_rows.h"
#include "tests/support/languages.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvantis::servers {
namespace {

using Kind = DelayMark::Kind;

// The link doubles as the server's id: selections and measured delays in these tests refer to a
// server by this url. The other entry fields stay empty because the expected rows need none of
// them.
catalogue::ServerOption option(const char* url, const char* protocol, catalogue::ServerVariant variant) {
  return {QString::fromLatin1(protocol),
          links::ShareLinkEntry{.url = url, .remark = {}, .address = {}, .port = 0, .config = {}}, variant};
}

// The tests below count on this shape and order: row 0 is Amsterdam with two servers, row 1 is
// Helsinki with one. Changing it shifts the expected subtitles, marks and row numbers.
std::vector<catalogue::ServerGroup> twoPlaces() {
  return {{QStringLiteral("Amsterdam"),
           {option("vless://a1", "VLESS", catalogue::ServerVariant::normal),
            option("vless://a2", "VLESS", catalogue::ServerVariant::legacyPort)}},
          {QStringLiteral("Helsinki"), {option("hy2://h1", "Hysteria2", catalogue::ServerVariant::normal)}}};
}

// Builds a probe state keyed by link. A positive number is a delay in milliseconds, while 0 or a
// negative one ends up as "no answer". A link left out has no result: its mark is none, or
// measuring while a run is going.
probes::ProbeState measured(std::initializer_list<std::pair<const char*, int>> delays, bool running = false) {
  probes::ProbeState state;
  for (const auto& [link, delay] : delays) state.put(QString::fromLatin1(link), delay);
  state.running = running;
  return state;
}

// The selection is matched by link. The group that holds it shows the chosen option's label as its
// subtitle, and the other group falls back to counting its entries.
TEST(ServerRowsTest, TheGroupHoldingTheSelectionShowsItsLabel) {
  const auto rows = serverRows(twoPlaces(), QStringLiteral("vless://a2"), {}, en);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, QStringLiteral("Amsterdam"));
  EXPECT_TRUE(rows[0].holdsSelected);
  EXPECT_EQ(rows[0].subtitle, QStringLiteral("VLESS — legacy port"));
  ASSERT_EQ(rows[0].servers.size(), 2u);
  EXPECT_FALSE(rows[0].servers[0].selected);
  EXPECT_TRUE(rows[0].servers[1].selected);
  EXPECT_EQ(rows[0].servers[1].id, QStringLiteral("vless://a2"));
  EXPECT_FALSE(rows[1].holdsSelected);
  EXPECT_EQ(rows[1].subtitle, QStringLiteral("1 entry"));
  EXPECT_EQ(rows[1].servers[0].label, QStringLiteral("Hysteria2 — fast"));
}

TEST(ServerRowsTest, WithoutASelectionEveryGroupCountsItsServers) {
  // A link that is in no group must act exactly like no selection at all, so both go through the
  // same checks.
  for (const std::optional<QString>& selected : {std::optional<QString>(), std::optional(QStringLiteral("gone://x"))}) {
    const auto rows = serverRows(twoPlaces(), selected, {}, ru);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("2 входа"));
    EXPECT_EQ(rows[0].servers[0].label, QStringLiteral("VLESS — основной"));
    for (const auto& row : rows) {
      EXPECT_FALSE(row.holdsSelected);
      for (const auto& server : row.servers) EXPECT_FALSE(server.selected);
    }
  }
}

// Bars are scaled against the fastest answer across both groups, while the fastest mark is picked
// within each group.
TEST(ServerRowsTest, DelayMarksAndTheFastestOfEachGroup) {
  struct Case {
    const char* what;
    probes::ProbeState probes;
    // Amsterdam's two servers, then Helsinki's.
    std::array<Kind, 3> kinds;
    // The fastest delay divided by this server's delay, never below 0.12 for a server that
    // answered. With 100 ms the fastest, 300 ms gives 100 / 300, a third; 2000 ms would give 0.05
    // and is raised to 0.12. Without a delay the fill is 0.
    std::array<double, 3> fills;
    std::array<const char*, 3> texts;
    // Index of the expected fastest among Amsterdam's two servers, or empty when the group has
    // none. Helsinki has a single server, so a yes or no is enough for it.
    std::optional<std::size_t> amsterdamFastest;
    bool helsinkiFastest;
  };
  // In the equal-delays case the measurements are listed with a2 first, so the expected winner
  // follows the order of the group and not the order in which results arrived.
  const Case cases[] = {
      {"nothing measured", {}, {Kind::none, Kind::none, Kind::none}, {0, 0, 0}, {"", "", ""}, std::nullopt, false},
      {"a run going, nothing known yet",
       measured({}, true),
       {Kind::measuring, Kind::measuring, Kind::measuring},
       {0, 0, 0},
       {"", "", ""},
       std::nullopt,
       false},
      {"the fastest is full, three times slower a third",
       measured({{"vless://a1", 300}, {"vless://a2", 100}, {"hy2://h1", 2000}}),
       {Kind::delay, Kind::delay, Kind::delay},
       {1.0 / 3, 1.0, 0.12},  // twenty times slower: the shortest bar
       {"300 ms", "100 ms", "2000 ms"},
       1,
       true},
      {"equal delays: the first in the group is the fastest",
       measured({{"vless://a2", 80}, {"vless://a1", 80}}),
       {Kind::delay, Kind::delay, Kind::none},
       {1, 1, 0},
       {"80 ms", "80 ms", ""},
       0,
       false},
      {"no server of a group answered",
       measured({{"vless://a1", 0}, {"vless://a2", -1}, {"hy2://h1", 50}}),
       {Kind::noAnswer, Kind::noAnswer, Kind::delay},
       {0, 0, 1},
       {"no answer", "no answer", "50 ms"},
       std::nullopt,
       true},
      {"a delay of 2^30 is no answer to rank by",
       measured({{"vless://a1", 1 << 30}, {"vless://a2", 40}}),
       {Kind::delay, Kind::delay, Kind::none},
       {0.12, 1, 0},
       {"1073741824 ms", "40 ms", ""},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = serverRows(twoPlaces(), std::nullopt, c.probes, en);
    const DelayMark marks[] = {rows[0].servers[0].mark, rows[0].servers[1].mark, rows[1].servers[0].mark};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(marks[i].kind, c.kinds[i]) << i;
      // The fills are quotients such as 1.0 / 3, so they are compared with a tolerance.
      EXPECT_NEAR(marks[i].fill, c.fills[i], 1e-9) << i;
      EXPECT_EQ(marks[i].text, QString::fromUtf8(c.texts[i])) << i;
    }
    // The group's fastest is a mark of its own, compared by value with the mark of the expected
    // server. The assertion comes first because an empty optional must not be dereferenced.
    if (c.amsterdamFastest) {
      ASSERT_TRUE(rows[0].fastest);
      EXPECT_EQ(*rows[0].fastest, rows[0].servers[*c.amsterdamFastest].mark);
    } else {
      EXPECT_FALSE(rows[0].fastest);
    }
    EXPECT_EQ(rows[1].fastest.has_value(), c.helsinkiFastest);
  }
  // The mark's text follows the language as well, both for a server that did not answer and for
  // the unit of a delay.
  EXPECT_EQ(serverRows(twoPlaces(), std::nullopt, measured({{"hy2://h1", 0}}), ru)[1].servers[0].mark.text,
            QStringLiteral("не отвечает"));
  EXPECT_EQ(serverRows(twoPlaces(), std::nullopt, measured({{"hy2://h1", 9}}), ru)[1].servers[0].mark.text,
            QStringLiteral("9 мс"));
}

// A reset makes a view rebuild its items, so it is kept for a change of the groups themselves. New
// delays for the same groups have to arrive as dataChanged on the affected rows.
TEST(ServerGroupModelTest, NewMeasurementsUpdateRowsInPlaceAndOnlyOtherGroupsReset) {
  ServerGroupModel model;
  model.setRows(serverRows(twoPlaces(), std::nullopt, {}, en));
  // The spies are attached after the first fill, so the counts below cover only the later updates.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

  // Only Helsinki gains a delay. Amsterdam's marks stay none, so its row equals the earlier one
  // and must not be announced.
  model.setRows(serverRows(twoPlaces(), std::nullopt, measured({{"hy2://h1", 50}}), en));
  EXPECT_EQ(resets.count(), 0) << "an open group card would close";
  ASSERT_EQ(changes.count(), 1) << "only Helsinki changed";
  EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 1);
  const QVariantMap fastest = model.index(1).data(ServerGroupModel::FastestRole).toMap();
  EXPECT_EQ(fastest.value(QStringLiteral("kind")).toString(), QStringLiteral("delay"));
  EXPECT_EQ(fastest.value(QStringLiteral("text")).toString(), QStringLiteral("50 ms"));
  // A group without a fastest server hands QML an empty map, not a mark with blank fields.
  EXPECT_TRUE(model.index(0).data(ServerGroupModel::FastestRole).toMap().isEmpty());

  // The spy's count adds up over the test, so a total still at 1 means this call sent no signal.
  model.setRows(serverRows(twoPlaces(), std::nullopt, measured({{"hy2://h1", 50}}), en));
  EXPECT_EQ(changes.count(), 1) << "the same rows change nothing";

  // Amsterdam is gone, so the rows no longer stand for the same groups and the model has to reset.
  model.setRows(serverRows({twoPlaces()[1]}, std::nullopt, {}, en));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace orvantis::servers
