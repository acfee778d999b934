/*
 * Reads, writes and erases one secret per plugin call and throws on failure, so a failed call is
 * not mistaken for a missing secret. read returns the text, or no value when the plugin answers
 * null; write and erase succeed only on an explicit true. A call that fails is logged by method
 * and reason, without the key or the value.
 */
#include "app/core/plugin_clients/plugin_protected_store.h"

#include "app/core/foundation/debug_log.h"
#include "app/core/secrets/state_error.h"

namespace orvantis::secrets {
namespace {

using namespace std::chrono_literals;

constexpr auto kSecretCall = 10s;

channel::Value KeyArguments(const QString& key) { return channel::Value(channel::Map{{"key", key.toStdString()}}); }

// The type is checked first because As gives a null pointer for another type.
bool AnsweredTrue(const host::MethodAnswer& answer) {
  return answer.ok() && answer.result.Is<bool>() && *answer.result.As<bool>();
}

// A missing handler is logged too: here it means the secret is unreachable.
void LogUnanswered(const char* method, const host::MethodAnswer& answer) {
  if (answer.ok()) return;
  const QString reason = answer.kind == host::MethodAnswer::Kind::kError ? QString::fromStdString(answer.code)
                                                                         : QStringLiteral("no answer");
  debugLine(QString::fromLatin1(method) + QStringLiteral(" did not answer: ") + reason);
}

}  // namespace

PluginProtectedStore::PluginProtectedStore(host::PluginHost& host) : methods_(host, QStringLiteral("tessel_vless")) {}

QCoro::Task<std::optional<QString>> PluginProtectedStore::read(QString key) {
  const host::MethodAnswer answer = co_await methods_.invoke("secretRead", KeyArguments(key), kSecretCall);
  LogUnanswered("secretRead", answer);
  if (answer.ok()) {
    // Null means there is no secret under this key, which differs from a stored empty text.
    if (answer.result.IsNull()) co_return std::nullopt;
    if (const std::string* text = answer.result.As<std::string>()) co_return QString::fromStdString(*text);
  }
  // This code gets its own exception type so callers can handle it apart from other failures.
  // Those, and an ok answer that is neither null nor text, reach the StateError below.
  if (answer.kind == host::MethodAnswer::Kind::kError && answer.code == "SECRET_STORE_UNAVAILABLE") {
    throw StoreUnavailableError();
  }
  throw StateError("secure_read_failed");
}

QCoro::Task<> PluginProtectedStore::write(QString key, QString value) {
  channel::Value arguments(channel::Map{{"key", key.toStdString()}, {"value", value.toStdString()}});
  const host::MethodAnswer answer = co_await methods_.invoke("secretWrite", std::move(arguments), kSecretCall);
  LogUnanswered("secretWrite", answer);
  if (!AnsweredTrue(answer)) throw StateError("защищённая запись отклонена");
}

QCoro::Task<> PluginProtectedStore::erase(QString key) {
  const host::MethodAnswer answer = co_await methods_.invoke("secretDelete", KeyArguments(key), kSecretCall);
  LogUnanswered("secretDelete", answer);
  if (!AnsweredTrue(answer)) throw StateError("secure_delete_failed");
}

}  // namespace orvantis::secrets
