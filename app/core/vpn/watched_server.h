#pragma once
// A server as its measurements name it: the link it is known by, its node
// (location group) and its protocol label.

#include <QString>

namespace orvantis::vpn {

struct WatchedServer {
  QString link;
  QString node;
  QString protocol;
};

}  // namespace orvantis::vpn
