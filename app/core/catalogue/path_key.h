#pragma once
// The path key: a server's identity that outlives its link. A subscription
// update may rotate every link's credentials; the location and the kind of
// server stay, and so does the key. The stability statistics use it too.

#include <QString>

#include <optional>
#include <vector>

#include "app/core/catalogue/server_option.h"

namespace orvantis::catalogue {

// The name of the first group holding the option, or else its remark, or
// else its address.
QString nodeName(const std::vector<ServerGroup>& groups, const ServerOption& option);

// The node name, U+0000, the report name. The second, third, ... option of
// a group with the same report name get U+0000 and 2, 3, ... appended (in
// subscription order), so servers that share a name stay apart.
QString pathKey(const std::vector<ServerGroup>& groups, const ServerOption& option);

// The id of the first option, groups and options in order, whose path key
// is `key`; nothing for no or an empty key.
std::optional<QString> findByPathKey(const std::vector<ServerGroup>& groups, const std::optional<QString>& key);

}  // namespace orvantis::catalogue
