#pragma once
// Reading the plugin's plain answers: a platform error or an unanswered call
// is a debug line and counts as not done; a missing handler is silent.

#include <cstdint>
#include <optional>

#include "host/method_channel.h"

namespace orvantis::plugin_clients {

bool boolAnswer(const host::MethodAnswer& answer, const char* method);
std::optional<std::int64_t> integerAnswer(const host::MethodAnswer& answer, const char* method);

}  // namespace orvantis::plugin_clients
