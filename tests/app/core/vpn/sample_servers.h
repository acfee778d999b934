#pragma once
// Two servers for the connection controller's scripted tests; nothing listens there.

#include <QString>

namespace orvantis::vpn::testing {

inline const QString kSampleUser = QStringLiteral("6f1c3a52-9d0e-4b7a-8c21-0e5f4d3b2a19");
inline const QString kAmsterdam =
    QStringLiteral("vless://%1@127.0.0.1:443?encryption=none&type=tcp#Amsterdam").arg(kSampleUser);
inline const QString kBerlin = QStringLiteral("vless://%1@127.0.0.1:444?encryption=none&type=tcp#Berlin").arg(kSampleUser);

}  // namespace orvantis::vpn::testing
