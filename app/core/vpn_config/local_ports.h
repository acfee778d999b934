#pragma once
// The core's local ports on 127.0.0.1 (SOCKS, HTTP = SOCKS + 1, control
// interface) and the choice of a shift that moves all three to free ports.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvantis::vpn {

inline constexpr int kDefaultSocksPort = 10807;
inline constexpr int kApiBasePort = 10085;

// The port of the first "socks" inbound, 10807 when there is none or it has no readable port.
int socksPortIn(const nlohmann::ordered_json& config);
// The same for a configuration text; 10807 when the text is not a JSON object.
int socksPortOf(std::string_view configText);

// [SOCKS + shift, SOCKS + shift + 1, 10085 + shift].
std::vector<int> localPorts(std::string_view configText, int shift);

// Whether 127.0.0.1:port can be bound now.
using BindTest = std::function<bool(int port)>;
bool canBindLoopback(int port);

// True when every port passes `bindTest`; stops at the first that does not.
bool allPortsFree(const std::vector<int>& ports, const BindTest& bindTest = canBindLoopback);

// The first of the shifts 0, 10, … 90 whose ports are all free; none when every one is taken.
std::optional<int> firstFreeShift(const std::function<std::vector<int>(int shift)>& portsForShift,
                                   const BindTest& bindTest = canBindLoopback);

}  // namespace orvantis::vpn
