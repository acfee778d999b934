/*
 * Builds VLESS links from server entries and joins them into a subscription text, following the
 * subscription's order; a listed name that matches no server adds nothing, and an empty list gives
 * empty text.
 */
#include "tools/devservice/share_links.h"

#include <QByteArray>

namespace orvantis::devservice {

std::string shareLink(const ServerEntry& server) {
  const QByteArray remark = QByteArray::fromStdString(server.remark.empty() ? server.name : server.remark);
  // Percent-encoding keeps a remark such as "Lab 1" valid in the fragment, as Lab%201.
  return "vless://" + server.userId + "@" + server.address + ":" + std::to_string(server.port) +
         "?encryption=none&security=none&type=tcp#" + remark.toPercentEncoding().toStdString();
}

std::string subscriptionDocument(const ServiceData& data, const SubscriptionEntry& subscription) {
  std::string text;
  for (const std::string& name : subscription.servers) {
    for (const ServerEntry& server : data.servers) {
      if (server.name == name) text += shareLink(server) + "\n";
    }
  }
  return text;
}

}  // namespace orvantis::devservice
