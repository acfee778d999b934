// The personal subscription, its devices, the published notices and the
// testers' programme.

#include "app/core/api/orvantis_api.h"

namespace orvantis::api {

// Each request here goes through the client's shared send path and is then parsed by the result
// type's own reader. The two personal subscription requests treat a 404 as none and take the
// caller's cancel token; notices and the testers' programme take no token and let a 404 throw.
// Each request is started in a named variable and awaited afterwards, an order the client's header
// requires.
QCoro::Task<std::optional<OrvantisSubscription>> OrvantisApi::subscription(const CancelToken* cancel) {
  auto request = sendUnless404(QString::fromLatin1("/subscription/current"), {.cancel = cancel});
  const auto answer = co_await std::move(request);
  // An answer whose body was not an object arrives empty, and counts as no subscription just as
  // one without `url` does.
  if (!answer || answer->empty() || !answer->contains("url")) co_return std::nullopt;
  co_return OrvantisSubscription::fromJson(*answer);
}

QCoro::Task<std::optional<OrvantisDevices>> OrvantisApi::devices(const CancelToken* cancel) {
  auto request = sendUnless404(QString::fromLatin1("/subscription/devices"), {.cancel = cancel});
  const auto answer = co_await std::move(request);
  if (!answer) co_return std::nullopt;
  // Only a 404 gives none: an empty answer becomes a value with no devices and zero counts.
  co_return OrvantisDevices::fromJson(*answer);
}

QCoro::Task<std::vector<Notice>> OrvantisApi::notices() {
  auto request = send(QString::fromLatin1("/notifications"), {});
  const nlohmann::json answer = co_await std::move(request);
  const auto list = answer.find("soobshcheniya");
  // A missing list means no notices rather than an error; its entries are judged by the notice
  // reader.
  co_return list == answer.end() ? std::vector<Notice>{} : Notice::listFrom(*list);
}

QCoro::Task<TesterState> OrvantisApi::testerState() {
  auto request = send(QString::fromLatin1("/tester"), {});
  co_return TesterState::fromJson(co_await std::move(request));
}

QCoro::Task<TesterState> OrvantisApi::testerJoin() {
  auto request = send(QString::fromLatin1("/tester/join"), {});
  co_return TesterState::fromJson(co_await std::move(request));
}

QCoro::Task<TesterState> OrvantisApi::testerLeave() {
  auto request = send(QString::fromLatin1("/tester/leave"), {});
  co_return TesterState::fromJson(co_await std::move(request));
}

}  // namespace orvantis::api
