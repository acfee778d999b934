// The words of a failed connection as the home screen shows them.

#include <gtest/gtest.h>

#include "app/core/vpn/vpn_snapshot.h"

namespace orvantis::vpn {
namespace {

TEST(VpnErrorText, DetailsKeepTheirMeaningButNotTheirSecrets) {
  const QString detail = QStringLiteral(
      "failed to parse vless://6f1c3a52-9d0e-4b7a-8c21-0e5f4d3b2a19@203.0.113.7:443 in /tmp/config.json");
  // Only the part between the scheme and the @ is replaced; host, port and file path stay
  // readable. The last argument picks the language, false giving English and true Russian.
  EXPECT_EQ(errorMessage(VpnError::coreStartFailed, detail, false),
            QStringLiteral("Could not start the core: failed to parse vless://<redacted>@203.0.113.7:443 in "
                           "/tmp/config.json"));
  // With no detail the sentence stands alone, without the colon that otherwise joins the two.
  EXPECT_EQ(errorMessage(VpnError::connectFailed, std::nullopt, true), QStringLiteral("Не удалось подключиться"));
  EXPECT_EQ(errorMessage(VpnError::connectFailed, QStringLiteral("timeout"), false),
            QStringLiteral("Could not connect: timeout"));
}

}  // namespace
}  // namespace orvantis::vpn
