/*
 * Fills in an option's derived texts once, at construction, so that its identity and report name
 * are ready for grouping, lookup and path keys.
 */
#include "app/core/catalogue/server_option.h"

#include <algorithm>
#include <utility>

namespace orvantis::catalogue {
namespace {

// These notes become part of reportName() and so of every path key; changing one makes keys built
// earlier stop matching.
QString variantNote(ServerVariant variant) {
  switch (variant) {
    case ServerVariant::legacyPort:
      return QStringLiteral(" (старый порт)");
    case ServerVariant::alternate:
      return QStringLiteral(" (запасной)");
    case ServerVariant::central:
      return QStringLiteral(" (через центр)");
    case ServerVariant::normal:
      break;
  }
  return {};
}

}  // namespace

// id_ and reportName_ read the members, not the moved-from parameters, so link_ and protocol_ must
// stay declared before them.
ServerOption::ServerOption(QString protocol, links::ShareLinkEntry link, ServerVariant variant)
    : protocol_(std::move(protocol)),
      link_(std::move(link)),
      variant_(variant),
      id_(QString::fromStdString(link_.url)),
      reportName_(protocol_ + variantNote(variant)) {}

bool ServerGroup::contains(const QString& link) const {
  return std::any_of(options_.begin(), options_.end(), [&](const ServerOption& option) { return option.id() == link; });
}

}  // namespace orvantis::catalogue
