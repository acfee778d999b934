/*
 * Carries the controller's commands to the plugin and turns the plugin's status events into status
 * signals. Commands go through call, which returns the result or throws PlatformError; the
 * version, elevation and delay queries catch it and fall back, while the other commands let it
 * reach the caller. initialize subscribes to the events and learns whether they carry generations.
 * startVless sets the generation and clears the last event, and onEvent uses both to drop stale
 * and repeated events.
 */
#include "app/core/plugin_clients/plugin_core_platform.h"

#include <QDateTime>

#include "app/core/foundation/debug_log.h"
#include "app/core/vpn_config/start_request.h"

namespace orvantis::vpn {
namespace {

using namespace std::chrono_literals;

constexpr auto kShortCall = 10s;
constexpr auto kStartCall = 60s;
constexpr auto kStopCall = 60s;

// The counters travel as decimal text. A missing item, another type or text such as "12a" gives
// none, so a broken counter is not mistaken for zero.
std::optional<std::int64_t> DecimalAt(const channel::List& list, std::size_t index) {
  if (index >= list.size()) return std::nullopt;
  const std::string* text = list[index].As<std::string>();
  if (text == nullptr) return std::nullopt;
  bool ok = false;
  const qint64 value = QString::fromStdString(*text).trimmed().toLongLong(&ok);
  return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::optional<std::int64_t> IntegerOf(const channel::Value& value) {
  if (const auto* wide = value.As<std::int64_t>()) return *wide;
  if (const auto* narrow = value.As<std::int32_t>()) return *narrow;
  return std::nullopt;
}

// No list becomes a default Value and an empty list stays a list, so the two remain distinct in
// the arguments.
channel::Value TextList(const std::optional<std::vector<std::string>>& texts) {
  if (!texts) return channel::Value();
  channel::List list(texts->begin(), texts->end());
  return channel::Value(std::move(list));
}

std::vector<std::string> Texts(const QStringList& list) {
  std::vector<std::string> texts;
  for (const QString& text : list) texts.push_back(text.toStdString());
  return texts;
}

}  // namespace

std::int64_t nextStatusGeneration() {
  // The clock is read only on the first call; later calls add one, so setting the clock back
  // cannot repeat a generation within the process. The factor 1000 spaces out processes: one that
  // first starts 1 ms later begins 1000 higher.
  static std::int64_t last = QDateTime::currentMSecsSinceEpoch() * 1000;
  return ++last;
}

PluginCorePlatform::PluginCorePlatform(host::PluginHost& host, QObject* parent)
    : CorePlatform(parent),
      methods_(host, QStringLiteral("tessel_vless")),
      events_(host, QStringLiteral("tessel_vless/status")) {
  // Connected before initialize can start listening, so the first event already has its receiver.
  connect(&events_, &host::EventChannel::event, this, &PluginCorePlatform::onEvent);
}

QCoro::Task<channel::Value> PluginCorePlatform::call(std::string method, channel::Value arguments,
                                                     std::chrono::milliseconds timeout) {
  const host::MethodAnswer answer = co_await methods_.invoke(method, std::move(arguments), timeout);
  switch (answer.kind) {
    case host::MethodAnswer::Kind::kSuccess:
      co_return answer.result;
    case host::MethodAnswer::Kind::kError:
      throw PlatformError(answer.code, answer.message);
    case host::MethodAnswer::Kind::kNotImplemented:
      throw PlatformError("NOT_IMPLEMENTED", method + " has no handler");
    case host::MethodAnswer::Kind::kTimedOut:
      throw PlatformError("TIMEOUT", method + " was not answered in time");
    case host::MethodAnswer::Kind::kMalformed:
      // Leaves the switch for the throw below it, so no path through this method ends without a
      // result or an exception.
      break;
  }
  throw PlatformError("MALFORMED", method + " answered unreadably");
}

QCoro::Task<> PluginCorePlatform::initialize() {
  const channel::Value answer = co_await call("initializeVless", channel::Map{}, kShortCall);
  const channel::Value* flag = answer.Find("status_generation");
  // A reply without the flag, or with one that is not a bool, counts as no support; onEvent then
  // accepts events that carry no generation.
  generationsSupported_ = flag != nullptr && flag->Is<bool>() && *flag->As<bool>();
  // A failed listen leaves the flag false, so the next initialize tries again; after a success the
  // subscription is not repeated.
  if (!listening_) {
    const host::MethodAnswer listen = co_await events_.listen();
    listening_ = listen.ok();
  }
}

QCoro::Task<bool> PluginCorePlatform::requestPermission() {
  const channel::Value answer = co_await call("requestPermission", channel::Value(), kShortCall);
  co_return answer.Is<bool>() && *answer.As<bool>();
}

QCoro::Task<> PluginCorePlatform::startVless(StartRequest request) {
  const StartVlessArguments start = startVlessArguments(
      nextStatusGeneration(), request.remark.isEmpty() ? std::string("orvantis") : request.remark.toStdString(),
      request.config.toStdString(), Texts(request.blockedApps), Texts(request.bypassSubnets), request.proxyOnly);
  // Set before the call is sent, because events of the new start may arrive while it is awaited
  // and onEvent compares them with this number. Clearing lastEvent_ lets the first event through
  // even if it equals the last one of the previous run.
  currentGeneration_ = start.generation;
  lastEvent_.reset();
  channel::Map arguments{
      {"generation", start.generation},
      {"remark", start.remark},
      {"config", start.config},
      {"blocked_apps", TextList(start.blockedApps)},
      {"bypass_subnets", TextList(start.bypassSubnets)},
      {"proxy_only", start.proxyOnly},
      {"notificationDisconnectButtonName", start.notificationDisconnectButtonName},
      {"native_tun", start.nativeTun},
  };
  co_await call("startVless", channel::Value(std::move(arguments)), kStartCall);
}

QCoro::Task<> PluginCorePlatform::stopVless() { co_await call("stopVless", channel::Value(), kStopCall); }

QCoro::Task<std::optional<QString>> PluginCorePlatform::coreVersion() {
  try {
    const channel::Value answer = co_await call("getCoreVersion", channel::Value(), kShortCall);
    if (const std::string* text = answer.As<std::string>()) co_return QString::fromStdString(*text);
  } catch (const PlatformError&) {
  }
  co_return std::nullopt;
}

// False means either not elevated or no usable answer; only the debug line for a failed call tells
// them apart.
QCoro::Task<bool> PluginCorePlatform::isElevated() {
  try {
    const channel::Value answer = co_await call("isElevated", channel::Value(), kShortCall);
    co_return answer.Is<bool>() && *answer.As<bool>();
  } catch (const PlatformError& error) {
    debugLine(QStringLiteral("isElevated did not answer: ") + QString::fromStdString(error.code()));
  }
  co_return false;
}

QCoro::Task<bool> PluginCorePlatform::restartElevated() {
  try {
    const channel::Value answer = co_await call("restartElevated", channel::Value(), kShortCall);
    co_return answer.Is<bool>() && *answer.As<bool>();
  } catch (const PlatformError& error) {
    debugLine(QStringLiteral("restartElevated did not answer: ") + QString::fromStdString(error.code()));
  }
  co_return false;
}

QCoro::Task<std::optional<int>> PluginCorePlatform::connectedServerDelay(QString url) {
  try {
    // Named first: gcc 12 destroys brace temporaries of an awaited call twice.
    channel::Value arguments(channel::Map{{"url", url.toStdString()}});
    QCoro::Task<channel::Value> asking = call("getConnectedServerDelay", std::move(arguments), kShortCall);
    const channel::Value answer = co_await std::move(asking);
    if (const std::optional<std::int64_t> delay = IntegerOf(answer)) co_return static_cast<int>(*delay);
  } catch (const PlatformError& error) {
    debugLine(QStringLiteral("getConnectedServerDelay did not answer: ") + QString::fromStdString(error.code()));
  }
  co_return std::nullopt;
}

std::optional<StatusUpdate> PluginCorePlatform::parseStatus(const channel::Value& event) {
  const channel::List* list = event.As<channel::List>();
  // Items by index: 0 duration, 1 and 2 speeds, 3 and 4 totals, then optionally 5 state, 6
  // generation and 7 SOCKS port. The generation is checked in onEvent, not here.
  if (list == nullptr || list->size() < 5) return std::nullopt;
  StatusUpdate update;
  const auto duration = DecimalAt(*list, 0);
  const auto uploadSpeed = DecimalAt(*list, 1);
  const auto downloadSpeed = DecimalAt(*list, 2);
  const auto upload = DecimalAt(*list, 3);
  const auto download = DecimalAt(*list, 4);
  if (!duration || !uploadSpeed || !downloadSpeed || !upload || !download) return std::nullopt;
  update.duration = *duration;
  update.uploadSpeed = *uploadSpeed;
  update.downloadSpeed = *downloadSpeed;
  update.upload = *upload;
  update.download = *download;
  // A list that ends before the state counts as disconnected, but a state that is not text rejects
  // the whole event. Trimming and upper-casing make " connected " match too.
  QString state = QStringLiteral("DISCONNECTED");
  if (list->size() > 5) {
    const std::string* text = (*list)[5].As<std::string>();
    if (text == nullptr) return std::nullopt;
    state = QString::fromStdString(*text).trimmed().toUpper();
  }
  update.state = state == QLatin1String("CONNECTED")      ? NativeState::connected
                 : state == QLatin1String("DISCONNECTED") ? NativeState::disconnected
                                                          : NativeState::other;
  // A bad port does not reject the event: "0" or "70000" is ignored and socksPort keeps its
  // default.
  if (list->size() > 7) {
    const auto port = DecimalAt(*list, 7);
    if (port && *port >= 1 && *port <= 65535) update.socksPort = static_cast<int>(*port);
  }
  return update;
}

void PluginCorePlatform::onEvent(const channel::Value& event) {
  const channel::List* list = event.As<channel::List>();
  const std::optional<std::int64_t> generation =
      list != nullptr && list->size() > 6 ? IntegerOf((*list)[6]) : std::nullopt;
  // A tagged event must match the current generation, so none passes before the first start; an
  // untagged one is dropped only when the plugin announced generations. After a start with
  // generation 101, an event tagged 100 is ignored.
  if (generation ? generation != currentGeneration_ : generationsSupported_) return;
  if (lastEvent_ && *lastEvent_ == event) return;
  const std::optional<StatusUpdate> update = parseStatus(event);
  if (!update) {
    debugLine(QStringLiteral("VLESS status rejected: malformed"));
    return;
  }
  // Stored only after a successful parse, so a malformed event does not replace the last good one
  // in the comparison above.
  lastEvent_ = event;
  emit status(*update);
}

}  // namespace orvantis::vpn
