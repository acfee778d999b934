// The protocol label of a link's scheme.

#include <gtest/gtest.h>

#include "app/core/catalogue/protocol_from_url.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"

namespace orvantis::catalogue {
namespace {

TEST(ProtocolFromUrl, NamesTheSchemeOrShowsItInCapitals) {
  const struct {
    const char* url;
    const char16_t* label;
  } cases[] = {
      {"vless://id@h:443", u"VLESS"},
      {"VLESS://id@h:443", u"VLESS"},  // schemes are read without case
      {"vmess://eyJ2IjoiMiJ9", u"VMess"},
      {"trojan://pw@h:443", u"Trojan"},
      {"ss://YWVz@h:8388", u"Shadowsocks"},
      {"hysteria2://pw@h:443", u"Hysteria2"},
      {"hy2://pw@h:443", u"Hysteria2"},
      {"socks://h:1080", u"SOCKS"},
      {"socks5://h:1080", u"SOCKS5"},  // not in the table: the scheme itself
      {"tuic://id@h:443", u"TUIC"},
      {"https://a.example/x://y", u"HTTPS"},  // only the first "://" counts
      {"://h:443", u"—"},
      {"vless:/id@h", u"—"},  // no "://": there is no scheme
      {"", u"—"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protocolFromUrl(QString::fromUtf8(c.url)), QString::fromUtf16(c.label)) << c.url;
  }
}

}  // namespace
}  // namespace orvantis::catalogue
