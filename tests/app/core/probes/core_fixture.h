#pragma once
// What the tests through the real core share: the configuration the
// share-link parser builds for a VLESS server, stand-in cores, and a look at
// the temporary folder.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

#include "tests/support/event_loop_waits.h"
#include "tests/support/loopback_vless_server.h"

namespace orvantis::probes::testing {

inline QString vlessConfig(std::uint16_t serverPort) {
  return QStringLiteral(R"({
  "log": {"loglevel": "error"},
  "inbounds": [{"tag": "in_proxy", "listen": "127.0.0.1", "port": 10807, "protocol": "socks",
                "settings": {"auth": "noauth", "udp": true}}],
  "outbounds": [
    {"tag": "proxy", "protocol": "vless",
     "settings": {"vnext": [{"address": "127.0.0.1", "port": %1,
                             "users": [{"id": "%2", "encryption": "none"}]}]},
     "streamSettings": {"network": "tcp", "security": "none"}},
    {"tag": "direct", "protocol": "freedom", "settings": {"domainStrategy": "AsIs"}},
    {"tag": "blackhole", "protocol": "blackhole"}],
  "routing": {"domainStrategy": "AsIs", "rules": []}
})")
      .arg(serverPort)
      .arg(QString::fromLatin1(orvantis::testing::LoopbackVlessServer::kUserId));
}

// An executable shell script `name` in `folder` running `body`.
inline QString script(const QString& folder, const QString& name, const QByteArray& body) {
  const QString path = QDir(folder).filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("#!/bin/sh\n" + body + "\n");
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

inline QStringList probeFolders() {
  return QDir(QDir::tempPath()).entryList({QStringLiteral("orvantis-probe-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

using orvantis::testing::spinUntil;

}  // namespace orvantis::probes::testing
