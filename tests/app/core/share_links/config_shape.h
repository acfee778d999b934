#pragma once
// Checks every generated configuration must pass, whatever the server.

#include <gtest/gtest.h>

#include "app/core/share_links/share_link_entry.h"

namespace orvantis::links::testing {

// The configuration is JSON with exactly log, inbounds, outbounds and
// routing, all fixed except the "proxy" outbound; that outbound names the
// entry's address and port where the connection code looks for them; and
// neither the text nor the entry holds "allowInsecure" or a control character.
::testing::AssertionResult HasFixedShape(const ShareLinkEntry& entry);

}  // namespace orvantis::links::testing
