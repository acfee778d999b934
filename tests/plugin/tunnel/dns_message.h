#pragma once
// The few DNS messages the tunnel tests exchange: a query for one A record
// and its answer. Enough of RFC 1035 for that, nothing more.

#include <cstdint>
#include <optional>
#include <string>

namespace orvantis::testing {

std::string DnsQuery(std::uint16_t id, const std::string& name);

// The name a query asks for; none when the message is not a query for an A record.
std::optional<std::string> DnsQuestion(const std::string& query);

// The answer to `query`: `address` (dotted IPv4) as its one A record, or a
// name error when `address` is empty.
std::string DnsAnswer(const std::string& query, const std::string& address);

// The first A record of an answer to the query with `id`, dotted; none for
// anything else.
std::optional<std::string> DnsAnswerAddress(const std::string& answer, std::uint16_t id);

}  // namespace orvantis::testing
