// Reading location, protocol and variant off the end of a server's name.

#include <gtest/gtest.h>

#include <optional>

#include "app/core/catalogue/server_name.h"
#include "tests/app/core/catalogue/catalogue_fixtures.h"

namespace orvantis::catalogue {
namespace {

using testing::entry;

struct SplitCase {
  const char16_t* name;
  const char16_t* base;
  const char16_t* protocol;  // nullptr: none
  ServerVariant variant;
};

TEST(SplitServerName, TakesProtocolAndVariantWordsOffTheEnd) {
  const SplitCase cases[] = {
      {u"🇩🇪 Германия VLESS", u"🇩🇪 Германия", u"VLESS", ServerVariant::normal},
      // The right-most protocol word names the protocol, the right-most variant word the variant.
      {u"Нидерланды VLESS Reality запасной", u"Нидерланды", u"Reality", ServerVariant::alternate},
      {u"Финляндия Hysteria2 старый порт через центр", u"Финляндия", u"Hysteria2", ServerVariant::central},
      {u"Japan alternate VLESS", u"Japan", u"VLESS", ServerVariant::alternate},
      // Words compare without case, Cyrillic included.
      {u"Германия VLESS СТАРЫЙ Порт", u"Германия", u"VLESS", ServerVariant::legacyPort},
      {u"Poland OLD PORT", u"Poland", nullptr, ServerVariant::legacyPort},
      {u"  Эстония \t ws  ", u"Эстония", u"WebSocket", ServerVariant::normal},
      {u"Швеция hy2", u"Швеция", u"Hysteria2", ServerVariant::normal},
      {u"Швеция HYSTERIA", u"Швеция", u"Hysteria2", ServerVariant::normal},
      {u"Сербия XHTTP", u"Сербия", u"XHTTP", ServerVariant::normal},
      // Punctuation and emoji around a protocol word do not hide it.
      {u"Latvia (gRPC)", u"Latvia", u"gRPC", ServerVariant::normal},
      {u"Литва Hysteria2🚀", u"Литва", u"Hysteria2", ServerVariant::normal},
      // Separator words between the place and the rest go with them.
      {u"Германия | VLESS", u"Германия", u"VLESS", ServerVariant::normal},
      {u"Германия — Hysteria2 — запасной", u"Германия", u"Hysteria2", ServerVariant::alternate},
      {u"Германия | Москва", u"Германия | Москва", nullptr, ServerVariant::normal},
      // Glued words are one word, and not a protocol word.
      {u"Latvia VLESS-Reality", u"Latvia VLESS-Reality", nullptr, ServerVariant::normal},
      // A trailing number is part of the place, so is anything left of a place word.
      {u"Испания VLESS 2", u"Испания VLESS 2", nullptr, ServerVariant::normal},
      {u"VLESS Испания", u"VLESS Испания", nullptr, ServerVariant::normal},
      // What would leave nothing stays.
      {u"запасной", u"запасной", nullptr, ServerVariant::normal},
      {u"VLESS", u"VLESS", nullptr, ServerVariant::normal},
      {u"VLESS Reality", u"VLESS", u"Reality", ServerVariant::normal},
      {u"", u"", nullptr, ServerVariant::normal},
  };
  for (const SplitCase& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    const SplitServerName split = splitServerName(name);
    EXPECT_EQ(split.base, QString::fromUtf16(c.base)) << name.toStdString();
    const std::optional<QString> protocol = c.protocol ? std::optional(QString::fromUtf16(c.protocol)) : std::nullopt;
    EXPECT_EQ(split.protocol, protocol) << name.toStdString();
    EXPECT_EQ(split.variant, c.variant) << name.toStdString();
  }
}

TEST(ServerName, IsTheTrimmedRemarkElseTheAddress) {
  EXPECT_EQ(serverName(entry("  Германия VLESS \n", "vless://a", "de.example")), u"Германия VLESS");
  EXPECT_EQ(serverName(entry(" \t ", "vless://a", "de.example")), u"de.example");
  EXPECT_EQ(serverName(entry("", "vless://a", "2001:db8::1")), u"2001:db8::1");
}

}  // namespace
}  // namespace orvantis::catalogue
