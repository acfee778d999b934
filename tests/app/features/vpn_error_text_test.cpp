// The words of a failed connection as the home screen shows them.

#include <gtest/gtest.h>

#include "app/features/home/vpn_error_text.h"
#include "tests/support/languages.h"

namespace orvantis::home {
namespace {

using vpn::VpnError;

TEST(VpnErrorText, DetailsKeepTheirMeaningButNotTheirSecrets) {
  const QString detail = QStringLiteral(
      "failed to parse vless://6f1c3a52-9d0e-4b7a-8c21-0e5f4d3b2a19@203.0.113.7:443 in /tmp/config.json");
  EXPECT_EQ(vpnErrorText(VpnError::coreStartFailed, detail, en),
            QStringLiteral("Could not start the core: failed to parse vless://<redacted>@203.0.113.7:443 in "
                           "/tmp/config.json"));
  EXPECT_EQ(vpnErrorText(VpnError::connectFailed, std::nullopt, ru), QStringLiteral("Не удалось подключиться"));
  EXPECT_EQ(vpnErrorText(VpnError::connectFailed, QStringLiteral("timeout"), en),
            QStringLiteral("Could not connect: timeout"));
}

}  // namespace
}  // namespace orvantis::home
