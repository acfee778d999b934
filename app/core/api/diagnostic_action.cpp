/*
 * Maps a request path to the action it is recorded under, first through a table of whole paths and
 * then through one prefix.
 */
#include "app/core/api/diagnostic_action.h"

#include <QHash>

namespace orvantis::api {

// Expects the path relative to the API base, such as "/auth/me". The table compares the whole
// text, case included, so a query, a trailing slash or an appended id misses it:
// "/subscription/devices/5" is recorded as unknown. A new endpoint needs its own entry to be told
// apart.
DiagnosticAction diagnosticAction(const QString& path) {
  static const QHash<QString, DiagnosticAction> exact = {
      {QStringLiteral("/auth/login"), DiagnosticAction::login},
      {QStringLiteral("/auth/register"), DiagnosticAction::register_},
      {QStringLiteral("/auth/me"), DiagnosticAction::session},
      {QStringLiteral("/auth/refresh"), DiagnosticAction::refresh},
      {QStringLiteral("/auth/logout"), DiagnosticAction::logout},
      {QStringLiteral("/auth/email/change"), DiagnosticAction::emailChange},
      {QStringLiteral("/auth/email/request-verification"), DiagnosticAction::emailRequest},
      {QStringLiteral("/auth/email/confirm"), DiagnosticAction::emailConfirm},
      {QStringLiteral("/auth/password-recovery/request"), DiagnosticAction::recoveryRequest},
      {QStringLiteral("/auth/password-recovery/confirm"), DiagnosticAction::recoveryConfirm},
      {QStringLiteral("/subscription/current"), DiagnosticAction::subscription},
      {QStringLiteral("/subscription/devices"), DiagnosticAction::devices},
      {QStringLiteral("/notifications"), DiagnosticAction::notifications},
      {QStringLiteral("/tester"), DiagnosticAction::tester},
      {QStringLiteral("/tester/join"), DiagnosticAction::tester},
      {QStringLiteral("/tester/leave"), DiagnosticAction::tester},
  };
  if (const auto it = exact.constFind(path); it != exact.constEnd()) return *it;
  // The slash belongs to the prefix, so "/sealed" alone stays unknown.
  if (path.startsWith(QStringLiteral("/sealed/"))) return DiagnosticAction::sealedAuth;
  return DiagnosticAction::unknown;
}

}  // namespace orvantis::api
