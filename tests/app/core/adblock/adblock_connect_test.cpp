// A connect with ad blocking on and the bundled lists: both the configuration
// and the tun2socks fallback's block the lists' names, less the exceptions.

#include <gtest/gtest.h>

#include <QJsonArray>

#include <nlohmann/json.hpp>

#include "tests/app/core/adblock/adblock_connect.h"

namespace orvantis::adblock {
namespace {

// The first rule with the ad blocking tag decides the answer, and without such a rule nothing
// counts as blocked. Only an exact "full:" entry matches, so a parent domain in the list does not
// count for its subdomains.
bool Blocks(const QString& config, const std::string& name) {
  const auto json = nlohmann::ordered_json::parse(config.toStdString());
  for (const auto& rule : json["routing"]["rules"]) {
    if (rule.value("outboundTag", "") != "orvantis-adblock") continue;
    const auto& domains = rule["domain"];
    return std::find(domains.begin(), domains.end(), "full:" + name) != domains.end();
  }
  return false;
}

TEST(AdBlockConnect, OnItBlocksInTheConfigurationAndTheFallbackOffItLeavesBothAlone) {
  const QJsonObject on{{"enabled", true}, {"exceptions", QJsonArray{"adx.opera.com"}}};
  // Passing true selects tunnel mode, where the helper fails the first start and waits for a
  // second. That yields the two configurations checked below.
  const testing::ConnectOutcome blocking = testing::ConnectWithStored(on, true);
  ASSERT_EQ(blocking.starts.size(), 2u) << "the built-in adapter, then tun2socks";
  EXPECT_NE(blocking.starts[0].config, blocking.starts[1].config);
  for (const vpn::StartRequest& start : blocking.starts) {
    EXPECT_FALSE(start.proxyOnly);
    EXPECT_TRUE(Blocks(start.config, "adnxs.com"));
    // The exception names adx.opera.com, and it must free the subdomain t.adx.opera.com as well.
    EXPECT_FALSE(Blocks(start.config, "t.adx.opera.com")) << "under an exception";
  }

  const testing::ConnectOutcome off =
      testing::ConnectWithStored(QJsonObject{{"enabled", false}, {"exceptions", QJsonArray{}}}, true);
  ASSERT_EQ(off.starts.size(), 2u);
  // Searches the whole text for the tag, so with blocking off neither a rule nor an outbound may
  // carry it.
  for (const vpn::StartRequest& start : off.starts) EXPECT_EQ(start.config.indexOf("orvantis-adblock"), -1);
}

}  // namespace
}  // namespace orvantis::adblock
