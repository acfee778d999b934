// Which links handed out by the service are fetched: any https host, never a
// local address unless it is the dev build's own service.

#include "app/core/security_boundaries/served_link.h"

#include <gtest/gtest.h>

namespace orvantis::security {
namespace {

TEST(ServedLink, AnyHttpsHostButNoLocalAddress) {
  const QStringList local{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
  const struct {
    const char* link;
    bool allowed;
  } cases[] = {
      {"https://sub.orvantis.example/Ab3dEf6hIj9kLm2n", true},
      {"https://panel.partner.example:2096/sub/Ab3dEf6hIj9kLm2n?format=raw", true},  // port, query
      {"https://203.0.113.7:8443/g/abc", true},
      {"https://[2a00:1450:4001::1]/g/abc", true},
      {"https://127.0.0.1:47446/g/abc", true},  // the local service's own address, any port
      {"https://127.0.0.2/sub/abc", true},
      {"http://sub.orvantis.example/abc", false},
      {"ftp://sub.orvantis.example/abc", false},
      {"https://user:pass@sub.orvantis.example/abc", false},
      {"https:///abc", false},
      {"https://127.0.0.3/abc", false},
      {"https://127.3/abc", false},          // 127.0.0.3 in short forms the resolver reads
      {"https://2130706435/abc", false},
      {"https://0x7f000003/abc", false},
      {"https://0177.0.0.3/abc", false},
      {"https://100.64.0.1/abc", false},     // carrier-grade NAT
      {"https://8.8.8.8./abc", true},
      {"https://localhost/abc", false},
      {"https://LOCALHOST./abc", false},
      {"https://service.localhost/abc", false},
      {"https://10.1.2.3/abc", false},
      {"https://172.16.0.1/abc", false},
      {"https://192.168.1.1/abc", false},
      {"https://169.254.169.254/latest/meta-data", false},
      {"https://0.0.0.0/abc", false},
      {"https://[::1]/abc", false},
      {"https://[::ffff:127.0.0.1]/abc", false},
      {"https://[::ffff:192.168.0.1]/abc", false},
      {"https://[fd00::1]/abc", false},
      {"https://[fe80::1]/abc", false},
      {"https://224.0.0.1/abc", false},
      {"https://255.255.255.255/abc", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(servedLinkAllowed(QString::fromLatin1(testCase.link), local), testCase.allowed) << testCase.link;
  }
  EXPECT_FALSE(servedLinkAllowed(QStringLiteral("https://127.0.0.1/abc"), {})) << "without trust loopback is refused";
}

TEST(ServedLink, TheDevBuildTrustsItsOwnHostNamesWithoutPorts) {
  const ServiceHosts hosts{.cdn = QStringLiteral("127.0.0.2:47443"), .subscription = QStringLiteral("127.0.0.1:47444"), .siteDomain = QStringLiteral("Site.Example")};
  EXPECT_EQ(localServiceHosts(hosts, QStringLiteral("127.0.0.1:47443")),
            (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("site.example")}));
}

}  // namespace
}  // namespace orvantis::security
