// The selection across subscription updates and restarts, and which texts
// may be imported.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/catalogue/parse_profiles.h"
#include "app/core/catalogue/subscription_state.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"

namespace orvantis::catalogue {
namespace {

using testing::joined;
using testing::kHosts;
using testing::lines;
using testing::vlessLink;

// One server's link; credentials (a hex digit) tell links of the same name apart.
std::string server(const char16_t* name, char credentials) {
  // The fixed part is 35 characters long, so one more completes a 36-character uuid. It has to be
  // a hex digit for the uuid to stay well formed. Host and port are the same for every server
  // built here, which leaves name and credentials as the difference between links.
  return vlessLink(QString::fromUtf16(name), "203.0.113.1",
                   std::string("b831381d-6324-4d53-ad4f-8cda48b3081") + credentials);
}

// A server's id is the text of its link, so a link that changes in any character counts as another
// server and has to be found by path.
QString id(const std::string& link) { return QString::fromStdString(link); }

// The state after committing text and then picking pick (as a user's select stores it).
CatalogueState committedWithPick(const std::string& text, const std::optional<std::string>& pick) {
  // Starts from an empty state, so before any pick the update has already selected the first
  // server and stored that server's path.
  SubscriptionUpdate update = applySubscription({}, text, kHosts);
  EXPECT_EQ(update.error, std::nullopt);
  if (pick) {
    // The path passed in still belongs to the first server. rememberSelection() replaces it with
    // the path of the picked link, which is why the groups are built from the updated profiles.
    update.state.selection = rememberSelection(groupServers(update.state.profiles, kHosts),
                                               {.link = id(*pick), .path = update.state.selection.path});
  }
  return update.state;
}

// Five links under one name stand for both same-named neighbours and rotated credentials:
// replacing '1' by '3' between two texts changes the link and leaves the name alone.
const std::string kGermany1 = server(u"Германия VLESS", '1');
const std::string kGermany2 = server(u"Германия VLESS", '2');
const std::string kGermany3 = server(u"Германия VLESS", '3');
const std::string kGermany4 = server(u"Германия VLESS", '4');
const std::string kGermany5 = server(u"Германия VLESS", '5');
const std::string kPoland1 = server(u"Польша Hysteria2", '6');
const std::string kPoland2 = server(u"Польша Hysteria2", '7');
const std::string kLatviaLegacy = server(u"Латвия VLESS старый порт", '8');
const std::string kLatvia = server(u"Латвия VLESS", '9');
// Parses as a link but is not offered, so a text holding just this one gives an empty list without
// an error.
const std::string kXhttpOnly = server(u"Германия XHTTP", 'a');

struct UpdateCase {
  const char* name;
  // Empty means no earlier state at all, not an earlier empty subscription.
  std::string before;
  std::optional<std::string> picked;
  std::string after;
  std::optional<std::string> selected;  // the link selected after the update
  std::optional<QString> path;          // the path remembered after the update
};

TEST(SubscriptionUpdate, CarriesTheSelectionOver) {
  // The order tried is link, then path, then first server. In the first case kGermany2 had ordinal
  // 2; afterwards kGermany1 stands second and kGermany2 third. Going by path would switch to
  // kGermany1, so the link has to win, and the remembered path moves on to ordinal 3.
  const UpdateCase cases[] = {
      {"the link still exists: kept, though another server now holds its old path", lines({kGermany1, kGermany2}),
       kGermany2, lines({kGermany3, kGermany1, kGermany2}), kGermany2, joined({u"Германия", u"VLESS", u"3"})},
      {"every link rotated: found again by its path", lines({kGermany1, kPoland1}), kPoland1,
       lines({kGermany2, kPoland2}), kPoland2, joined({u"Польша", u"Hysteria2"})},
      {"the second of two same-named servers stays the second", lines({kGermany1, kGermany2}), kGermany2,
       lines({kGermany3, kGermany4}), kGermany4, joined({u"Германия", u"VLESS", u"2"})},
      {"link and path gone: the first server of the subscription, not of its group", lines({kGermany1, kPoland1}),
       kPoland1, lines({kLatviaLegacy, kLatvia}), kLatviaLegacy, joined({u"Латвия", u"VLESS (старый порт)"})},
      {"nothing selected before: the first server", "", std::nullopt, lines({kPoland1, kGermany1}), kPoland1,
       joined({u"Польша", u"Hysteria2"})},
      {"no server offered: no selection, the path is kept for a later list", lines({kGermany1, kPoland1}), kPoland1,
       lines({kXhttpOnly}), std::nullopt, joined({u"Польша", u"Hysteria2"})},
  };
  for (const UpdateCase& c : cases) {
    // An empty text must not go through committedWithPick(): it would yield "subscription is
    // empty" and trip the helper's own check.
    const CatalogueState before = c.before.empty() ? CatalogueState{} : committedWithPick(c.before, c.picked);
    const SubscriptionUpdate update = applySubscription(before, c.after, kHosts);
    EXPECT_EQ(update.error, std::nullopt) << c.name;
    const std::optional<QString> selected = c.selected ? std::optional(id(*c.selected)) : std::nullopt;
    EXPECT_EQ(update.state.selection.link, selected) << c.name;
    EXPECT_EQ(update.state.selection.path, c.path) << c.name;
  }
}

// The link is dropped along with the list, but the path stays, so a later readable text can still
// lead back to the Польша server.
TEST(SubscriptionUpdate, UnreadableTextEmptiesTheListAndKeepsThePath) {
  const CatalogueState before = committedWithPick(lines({kGermany1, kPoland1}), kPoland1);
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "subscription is empty"},
      {" \n\t ", "subscription is empty"},
      {"not a subscription", "subscription is invalid or unsupported"},
  };
  for (const auto& c : cases) {
    const SubscriptionUpdate update = applySubscription(before, c.text, kHosts);
    EXPECT_EQ(update.error, std::optional<std::string>(c.error)) << c.text;
    EXPECT_TRUE(update.state.profiles.empty());
    // Compared as a whole, so a link left pointing at a server no longer listed would fail here
    // too.
    EXPECT_EQ(update.state.selection, (Selection{.link = std::nullopt, .path = joined({u"Польша", u"Hysteria2"})}));
  }
}

// The XHTTP server is first in the text. That the selection lands on kGermany1 shows unoffered
// servers are taken out before the first one is chosen.
TEST(SubscriptionUpdate, OffersOnlyTheServersThisProgramRuns) {
  const SubscriptionUpdate update = applySubscription({}, lines({kXhttpOnly, kGermany1, kPoland1}), kHosts);
  // Stops the test on a wrong count, since the indexing below needs both elements.
  ASSERT_EQ(update.state.profiles.size(), 2u);
  EXPECT_EQ(update.state.profiles[0].url, kGermany1);
  EXPECT_EQ(update.state.profiles[1].url, kPoland1);
  EXPECT_EQ(update.state.selection.link, id(kGermany1));
}

// At start-up nothing is loaded yet; the stored link and path meet the stored text.
TEST(Restart, RestoresTheStoredServer) {
  // In the second case neither stored link survives, and ordinal 2 leads to kGermany5. In the
  // last, the stale path matches kPoland1, which is also first in the text, so the live link must
  // be tried before both the path and the fallback.
  const struct {
    const char* name;
    Selection stored;
    std::string text;
    std::string selected;
  } cases[] = {
      {"the stored link",
       {.link = id(kGermany2), .path = joined({u"Германия", u"VLESS", u"2"})},
       lines({kGermany1, kGermany2}),
       kGermany2},
      {"the second same-named server, links rotated",
       {.link = id(kGermany2), .path = joined({u"Германия", u"VLESS", u"2"})},
       lines({kGermany4, kGermany5}),
       kGermany5},
      {"a path without a link",
       {.link = std::nullopt, .path = joined({u"Польша", u"Hysteria2"})},
       lines({kGermany1, kPoland2}),
       kPoland2},
      {"a stale path next to a live link",
       {.link = id(kGermany1), .path = joined({u"Польша", u"Hysteria2"})},
       lines({kPoland1, kGermany1}),
       kGermany1},
  };
  for (const auto& c : cases) {
    // No profiles are passed, just as after a start, so the result can come from nothing but the
    // stored selection and the text.
    const SubscriptionUpdate update = applySubscription({.profiles = {}, .selection = c.stored}, c.text, kHosts);
    EXPECT_EQ(update.state.selection.link, id(c.selected)) << c.name;
  }
}

TEST(CurrentSelection, PathFollowsTheSelectedServerElseStaysAsStored) {
  CatalogueState state = committedWithPick(lines({kGermany1, kPoland1}), std::nullopt);
  // The path is derived anew from the link when the server is listed; a stored path that disagrees
  // is overwritten.
  state.selection = {.link = id(kPoland1), .path = QStringLiteral("stale")};
  EXPECT_EQ(currentSelection(state, kHosts).path, joined({u"Польша", u"Hysteria2"}));
  // kLatvia is not in the list, so there is nothing to derive a path from and both fields come
  // back untouched.
  state.selection = {.link = id(kLatvia), .path = QStringLiteral("stored")};
  EXPECT_EQ(currentSelection(state, kHosts), (Selection{.link = id(kLatvia), .path = QStringLiteral("stored")}));
  // Unlike applySubscription(), this call does not fall back to the first server: an empty
  // selection stays empty.
  state.selection = {.link = std::nullopt, .path = std::nullopt};
  EXPECT_EQ(currentSelection(state, kHosts), (Selection{}));
}

TEST(CanImportSubscription, NeedsAtLeastOneOfferedServer) {
  // Readable is not enough: the XHTTP, CDN and experiment texts consist of well-formed links, yet
  // none is offered, so importing them would leave nothing to select. A garbage line, on the other
  // hand, does not spoil a text that has one usable server.
  const struct {
    const char* name;
    std::string text;
    bool importable;
  } cases[] = {
      {"one server", lines({kGermany1}), true},
      {"one server among unusable lines", "garbage\n" + lines({kXhttpOnly, kPoland1}), true},
      {"only XHTTP", lines({kXhttpOnly, server(u"Польша xhttp", 'b')}), false},
      {"only the CDN host", vlessLink(QStringLiteral("Германия VLESS"), "cdn.orvantis.test") + "\n", false},
      {"only experiments", lines({server(u"опыт Германия", 'c')}), false},
      {"empty", "", false},
      {"unreadable", "not a subscription", false},
  };
  for (const auto& c : cases) EXPECT_EQ(canImportSubscription(c.text, kHosts), c.importable) << c.name;
}

}  // namespace
}  // namespace orvantis::catalogue
