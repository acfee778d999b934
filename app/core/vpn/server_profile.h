#pragma once
// One server the person can connect to: its share-link text (its identity),
// its remark and the full core configuration the share-link parser built.

#include <QString>

namespace orvantis::vpn {

struct ServerProfile {
  QString link;
  QString remark;
  QString config;
};

}  // namespace orvantis::vpn
