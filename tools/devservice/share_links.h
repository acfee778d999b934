#pragma once
// The subscription document: one VLESS share link per server, a line each.

#include <string>

#include "tools/devservice/service_data.h"

namespace orvantis::devservice {

std::string shareLink(const ServerEntry& server);

std::string subscriptionDocument(const ServiceData& data, const SubscriptionEntry& subscription);

}  // namespace orvantis::devservice
