// The names options carry on the servers screen, in both languages.

#include <gtest/gtest.h>

#include "app/features/servers/server_option_label.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"
#include "tests/support/languages.h"

namespace orvantis::servers {
namespace {

using catalogue::ServerOption;
using catalogue::ServerVariant;
using catalogue::testing::entry;

// A label depends on the protocol and the variant together. Reality is named VLESS, and an
// alternate VLESS or Hysteria2 option reads the same as a normal one. A protocol with no role
// wording, such as Trojan or the bare dash, keeps its own name, yet a legacy port is still added
// to it, as Shadowsocks shows.
TEST(ServerOptionLabel, NamesTheRoleOfEachOption) {
  const struct {
    const char16_t* protocol;
    ServerVariant variant;
    const char16_t* english;
    const char16_t* russian;
  } cases[] = {
      {u"VLESS", ServerVariant::central, u"VLESS — via central entry", u"VLESS — через центр"},
      {u"VLESS", ServerVariant::normal, u"VLESS — main", u"VLESS — основной"},
      {u"Reality", ServerVariant::normal, u"VLESS — main", u"VLESS — основной"},
      {u"VLESS", ServerVariant::alternate, u"VLESS — main", u"VLESS — основной"},
      {u"VLESS", ServerVariant::legacyPort, u"VLESS — legacy port", u"VLESS — старый порт"},
      {u"Reality", ServerVariant::legacyPort, u"VLESS — legacy port", u"VLESS — старый порт"},
      {u"Hysteria2", ServerVariant::normal, u"Hysteria2 — fast", u"Hysteria2 — быстрый"},
      {u"Hysteria2", ServerVariant::alternate, u"Hysteria2 — fast", u"Hysteria2 — быстрый"},
      {u"Hysteria2", ServerVariant::legacyPort, u"Hysteria2 — legacy port", u"Hysteria2 — старый порт"},
      {u"Trojan", ServerVariant::normal, u"Trojan", u"Trojan"},
      {u"WebSocket", ServerVariant::alternate, u"WebSocket", u"WebSocket"},
      {u"Shadowsocks", ServerVariant::legacyPort, u"Shadowsocks — legacy port", u"Shadowsocks — старый порт"},
      {u"—", ServerVariant::normal, u"—", u"—"},
  };
  // The link is the same in each case, so a difference between labels can come only from the
  // protocol or the variant.
  for (const auto& c : cases) {
    const ServerOption option(QString::fromUtf16(c.protocol), entry("x", "vless://x"), c.variant);
    // Several cases share one label, so the message gives the protocol and the variant's number to
    // tell which case failed.
    EXPECT_EQ(serverOptionLabel(option, en), QString::fromUtf16(c.english))
        << QString::fromUtf16(c.protocol).toStdString() << " " << static_cast<int>(c.variant);
    EXPECT_EQ(serverOptionLabel(option, ru), QString::fromUtf16(c.russian))
        << QString::fromUtf16(c.protocol).toStdString() << " " << static_cast<int>(c.variant);
  }
}

}  // namespace
}  // namespace orvantis::servers
