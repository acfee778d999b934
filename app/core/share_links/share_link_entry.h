#pragma once
// One server read from a subscription.

#include <string>

namespace orvantis::links {

struct ShareLinkEntry {
  // The server's identity everywhere in the program: the link as the
  // subscription gave it, or for JSON/YAML entries a link built from the
  // fields, so the same server keeps its identity across refreshes.
  std::string url;
  std::string remark;   // display name; may be empty
  std::string address;  // host name or IP address, without IPv6 brackets
  int port = 0;
  // The full core configuration (two-space indented JSON): a SOCKS inbound
  // "in_proxy" on 127.0.0.1:10807 and the outbounds "proxy", "direct" and
  // "blackhole".
  std::string config;
};

}  // namespace orvantis::links
