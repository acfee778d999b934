// orvantis_devservice: the local stand-in for the Orvantis service on
// loopback, for development runs and integration tests. Prints one JSON line
// when it is ready (ports, CA, public keys, control token) and serves until
// it is stopped.

#include <openssl/rand.h>

#include <QCoreApplication>
#include <QFile>
#include <QSslKey>
#include <iostream>
#include <memory>

#include "app/core/base64/base64.h"
#include "tools/devservice/command_line.h"
#include "tools/devservice/http_listener.h"
#include "tools/devservice/key_material.h"
#include "tools/devservice/private_file.h"
#include "tools/devservice/routes.h"
#include "tools/devservice/service_dispatcher.h"
#include "tools/devservice/time_text.h"

namespace devservice = orvantis::devservice;
namespace base64 = orvantis::base64;
using devservice::HostRole;

namespace {

// A data file named on the command line wins; without one the embedded demo data is used. An
// unreadable file throws instead of falling back to the demo.
std::string dataText(const devservice::CommandLine& line) {
  if (line.data) {
    auto text = devservice::readWholeFile(*line.data);
    if (!text) throw std::runtime_error("cannot read " + line.data->string());
    return *text;
  }
  QFile embedded(":/devservice/demo.json");
  if (!embedded.open(QIODevice::ReadOnly)) throw std::runtime_error("embedded demo data missing");
  return embedded.readAll().toStdString();
}

std::vector<std::string> certificateNames(const devservice::CommandLine& line, const devservice::ServiceData& data) {
  std::vector<std::string> names = {"127.0.0.1", "127.0.0.2"};
  for (const auto* address : {&line.primary, &line.cdn, &line.subscription, &line.profiles, &line.control}) {
    names.push_back(address->host);
  }
  names.insert(names.end(), data.certificateNames.begin(), data.certificateNames.end());
  std::vector<std::string> unique;
  for (const std::string& name : names) {
    if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
  }
  return unique;
}

QSslConfiguration serverTls(const devservice::ServiceKeys& keys) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(keys.serverCertificatePem)));
  // QSslKey does not detect the algorithm: the PEM text must hold an EC key, or the key comes out
  // null.
  tls.setPrivateKey(QSslKey(QByteArray::fromStdString(keys.serverKeyPem), QSsl::Ec));
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  return tls;
}

std::string randomToken() {
  // 24 bytes are 192 bits, which make exactly 32 base64 characters.
  std::vector<std::uint8_t> bytes(24);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("no randomness");
  return base64::encode(bytes, base64::Alphabet::urlSafe, base64::Padding::without);
}

// Checks the input, prepares keys and state, registers the routes, opens the listeners and only
// then reports ready. Failures on the way throw to main, so a ready line means that every host has
// its port.
int run(const devservice::CommandLine& line) {
  const std::int64_t started = devservice::nowSeconds();
  const auto document = nlohmann::ordered_json::parse(dataText(line), nullptr, false);
  if (document.is_discarded()) throw std::runtime_error("the data file is not JSON");
  devservice::ServiceData data = devservice::parseServiceData(document, started);
  devservice::overrideServerPorts(data, line.serverPorts);

  const std::map<HostRole, devservice::ListenAddress> addresses = {{HostRole::primary, line.primary},
                                                                   {HostRole::cdn, line.cdn},
                                                                   {HostRole::subscription, line.subscription},
                                                                   {HostRole::profiles, line.profiles},
                                                                   {HostRole::control, line.control}};
  // Checked before the state folder is prepared or a port is opened. The host must be a numeric
  // address: "localhost" gives a null address, which does not count as loopback, and is refused.
  for (const auto& [role, address] : addresses) {
    if (!QHostAddress(QString::fromStdString(address.host)).isLoopback()) {
      throw std::runtime_error("only loopback addresses are served: " + address.host);
    }
  }

  // The names are taken from `data` here because the next line moves it away.
  const devservice::ServiceKeys keys = devservice::prepareStateFolder(line.stateDir, certificateNames(line, data));
  devservice::ServiceState state(std::move(data), keys);
  state.now = devservice::nowSeconds;
  state.controlToken = randomToken();
  if (line.faults) {
    const auto text = devservice::readWholeFile(*line.faults);
    if (!text) throw std::runtime_error("cannot read " + line.faults->string());
    // This parse throws on malformed JSON, and parseFaultRules on a bad member; either ends the
    // start with exit code 1.
    state.faults.replace(devservice::parseFaultRules(nlohmann::json::parse(*text)));
  }

  // Route handlers may keep references to `state`, which is declared earlier and so outlives the
  // router and the listeners.
  devservice::Router router;
  devservice::addAuthRoutes(router, state);
  devservice::addSealedRoutes(router, state);
  devservice::addAccountRoutes(router, state);
  devservice::addGroupRoutes(router, state);
  devservice::addTelemetryRoutes(router, state);
  devservice::addPublicRoutes(router, state);
  devservice::addUpdateRoutes(router, state);
  devservice::addDownloadRoutes(router, state);
  devservice::addControlRoutes(router, state);
  devservice::ServiceDispatcher dispatcher(state, router);

  const QSslConfiguration tls = serverTls(keys);
  std::map<HostRole, std::unique_ptr<devservice::HttpListener>> listeners;
  for (const auto& [role, address] : addresses) {
    auto listener = std::make_unique<devservice::HttpListener>(role, tls, dispatcher);
    if (!listener->listen(QHostAddress(QString::fromStdString(address.host)), address.port)) {
      throw std::runtime_error(std::string(devservice::hostRoleName(role)) + " cannot listen on " + address.host +
                               ":" + std::to_string(address.port) + ": " + listener->errorText().toStdString());
    }
    // The port is read back after listening, since a configured 0 becomes whatever port was free.
    state.authorities[role] = address.host + ":" + std::to_string(listener->port());
    listeners[role] = std::move(listener);
  }
  // Brings the listeners in line with the current rules. It holds references to locals of run,
  // which stay valid while the event loop below runs.
  state.faultsChanged = [&] {
    for (auto& [role, listener] : listeners) {
      // Control is skipped so that no refuse rule closes it, not even one without a host, which
      // covers every host.
      if (role != HostRole::control) listener->setRefused(state.faults.refuses(role));
    }
  };
  // Rules from the faults file take effect here, after listening, so a refused host already has a
  // port to announce and to take again.
  state.faultsChanged();

  const nlohmann::ordered_json ready = {
      {"event", "ready"},
      {"primary", state.authorities.at(HostRole::primary)},
      {"cdn", state.authorities.at(HostRole::cdn)},
      {"subscription", state.authorities.at(HostRole::subscription)},
      {"profiles", state.authorities.at(HostRole::profiles)},
      {"control", state.authorities.at(HostRole::control)},
      {"ca", keys.caCertificate.string()},
      {"sealing_public_key", base64::encode(devservice::rawPublicKey(keys.sealing.get()), base64::Alphabet::urlSafe, base64::Padding::without)},
      {"update_keys",
       {{"primary", base64::encode(devservice::rawPublicKey(keys.updatePrimary.get()), base64::Alphabet::urlSafe, base64::Padding::without)},
        {"rescue", base64::encode(devservice::rawPublicKey(keys.updateRescue.get()), base64::Alphabet::urlSafe, base64::Padding::without)}}},
      {"control_token", state.controlToken}};
  // endl flushes, so a parent process reading through a pipe sees the line at once.
  std::cout << ready.dump() << std::endl;
  return QCoreApplication::exec();
}

}  // namespace

// Exits with 2 and the usage text for a bad command line, with 1 when run throws, and otherwise
// with the event loop's result.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto parsed = devservice::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    std::cerr << "orvantis_devservice: " << *problem << "\n" << devservice::kUsage;
    return 2;
  }
  try {
    return run(std::get<devservice::CommandLine>(parsed));
  } catch (const std::exception& failure) {
    std::cerr << "orvantis_devservice: " << failure.what() << "\n";
    return 1;
  }
}
