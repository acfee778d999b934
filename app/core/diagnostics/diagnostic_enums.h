#pragma once

// The closed vocabularies of a diagnostic record. A record stores each value
// by its name, so these names are the wire format: never rename one.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace orvantis {

enum class DiagnosticSource {
  framework,
  async,
  api,
  vpn,
  native,
  storage,
  telemetry,
  forms,
  updater
};

enum class DiagnosticCode {
  started,
  succeeded,
  failed,
  stopped,
  degraded,
  recovered,
  timeout,
  rejected
};

// `delete` is a C++ keyword, hence the trailing underscore; its name is "delete".
enum class DiagnosticStage {
  operation,
  startup,
  request,
  refresh,
  connect,
  disconnect,
  read,
  write,
  migrate,
  delete_,
  health
};

enum class DiagnosticSeverity { info, warning, error };

// `register` is a C++ keyword, hence the trailing underscore; its name is "register".
enum class DiagnosticAction {
  unknown,
  login,
  register_,
  session,
  refresh,
  logout,
  emailChange,
  emailRequest,
  emailConfirm,
  recoveryRequest,
  recoveryConfirm,
  subscription,
  devices,
  notifications,
  tester,
  sealedAuth,
  appsCatalog,
  tunnelProbe
};

enum class DiagnosticRoute { unknown, direct, cdn };

// Why records may not reach the journal; the order carries no meaning.
enum class DiagnosticPersistence { setup, retention, write };

// The names of each enumeration, indexed by value.
template <typename E>
struct DiagnosticNames;

template <>
struct DiagnosticNames<DiagnosticSource> {
  static constexpr std::array<std::string_view, 9> values{
      "framework", "async", "api", "vpn", "native", "storage", "telemetry", "forms", "updater"};
};

template <>
struct DiagnosticNames<DiagnosticCode> {
  static constexpr std::array<std::string_view, 8> values{
      "started", "succeeded", "failed", "stopped", "degraded", "recovered", "timeout", "rejected"};
};

template <>
struct DiagnosticNames<DiagnosticStage> {
  static constexpr std::array<std::string_view, 11> values{
      "operation", "startup", "request", "refresh", "connect", "disconnect",
      "read",      "write",   "migrate", "delete",  "health"};
};

template <>
struct DiagnosticNames<DiagnosticSeverity> {
  static constexpr std::array<std::string_view, 3> values{"info", "warning", "error"};
};

template <>
struct DiagnosticNames<DiagnosticAction> {
  static constexpr std::array<std::string_view, 18> values{
      "unknown",         "login",        "register",     "session",       "refresh",
      "logout",          "emailChange",  "emailRequest", "emailConfirm",  "recoveryRequest",
      "recoveryConfirm", "subscription", "devices",      "notifications", "tester",
      "sealedAuth",      "appsCatalog",  "tunnelProbe"};
};

template <>
struct DiagnosticNames<DiagnosticRoute> {
  static constexpr std::array<std::string_view, 3> values{"unknown", "direct", "cdn"};
};

template <>
struct DiagnosticNames<DiagnosticPersistence> {
  static constexpr std::array<std::string_view, 3> values{"setup", "retention", "write"};
};

template <typename E>
concept NamedDiagnosticEnum = requires {
  DiagnosticNames<E>::values;
};

// The value's name; empty for a number cast into the type that names no value.
template <NamedDiagnosticEnum E>
constexpr std::string_view toText(E value) {
  const auto& names = DiagnosticNames<E>::values;
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? names[index] : std::string_view{};
}

// The value with exactly this name (case-sensitive), or none.
template <NamedDiagnosticEnum E>
constexpr std::optional<E> fromText(std::string_view text) {
  const auto& names = DiagnosticNames<E>::values;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace orvantis
