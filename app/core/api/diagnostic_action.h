#pragma once
// The diagnostic action a request path is recorded under.

#include <QString>

#include "app/core/diagnostics/diagnostic_enums.h"

namespace orvantis::api {

// By exact path, then "/sealed/..." as sealedAuth, else unknown.
DiagnosticAction diagnosticAction(const QString& path);

}  // namespace orvantis::api
